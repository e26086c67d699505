#include "OutputChoices.h"

#include "design/DesignFolders.h"
#include "page/Stock.h"
#include "page/StockDatabase.h"
#include "settings/SettingsStore.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QWidgetAction>

#include <cmath>
#include <vector>

namespace app {
namespace {

// How a stock is offered in the list: the built-in ones short, by their
// paper and card count; the others by brand and part, card size and count,
// the words a search finds them by.
QString StockCaption(const page::Stock& stock)
{
    if (stock.screenSheet)
        return OutputChoices::tr("6-card sheet");
    if (stock.origin == page::StockOrigin::BuiltIn)
        return OutputChoices::tr("%1, %2 cards").arg(stock.paper).arg(stock.CardCount());
    return OutputChoices::tr("%1, %2, %3 cards").arg(stock.Title(), stock.CardSizeText()).arg(stock.CardCount());
}

// The stocks the list offers: the built-in ones, the user's own, and the
// business-card stocks of the template database.
std::vector<const page::Stock*> OfferedStocks()
{
    std::vector<const page::Stock*> stocks;
    for (const page::Stock& stock : page::Stocks())
        stocks.push_back(&stock);
    for (const page::Stock& stock : page::InstalledStocks().stocks) {
        if (stock.origin == page::StockOrigin::User || stock.InCategory(QString::fromLatin1(page::kBusinessCardCategory)))
            stocks.push_back(&stock);
    }
    return stocks;
}

}  // namespace

OutputChoices::OutputChoices(settings::SettingsStore& store, QWidget* parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("OutputChoices"));
    // The row sits in the caption line of the save options: a slightly
    // smaller, plain font keeps it within that line.
    QFont small = font();
    small.setBold(false);
    small.setPointSizeF(8);
    setFont(small);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("FormatChoice"));
    m_format->setToolTip(tr("File format of the results"));
    m_format->setAccessibleName(tr("Format"));
    for (const QString& name : output::FormatNames())
        m_format->addItem(name.toUpper(), name);

    m_dpi = new QComboBox(this);
    m_dpi->setObjectName(QStringLiteral("ResolutionChoice"));
    m_dpi->setToolTip(tr("Resolution of BMP and PNG pictures (PDF is always sharp)"));
    m_dpi->setAccessibleName(tr("Resolution"));
    for (int dpi : settings::kOutputDpi.choices)
        m_dpi->addItem(tr("%1 dpi").arg(dpi), dpi);

    // A searchable list: typing shows the stocks whose caption holds what
    // was typed (brand, part, card size), in any case; what matches no
    // stock is put back to the chosen one.
    m_stock = new QComboBox(this);
    m_stock->setObjectName(QStringLiteral("StockChoice"));
    m_stock->setAccessibleName(tr("Card stock"));
    m_stock->setEditable(true);
    m_stock->setInsertPolicy(QComboBox::NoInsert);
    for (const page::Stock* stock : OfferedStocks())
        m_stock->addItem(StockCaption(*stock), stock->name);
    auto* completer = new QCompleter(m_stock->model(), m_stock);
    completer->setObjectName(QStringLiteral("StockSearch"));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(12);
    m_stock->setCompleter(completer);
    m_stock->lineEdit()->setPlaceholderText(tr("Search stocks"));
    connect(m_stock->lineEdit(), &QLineEdit::editingFinished, this, &OutputChoices::SettleStockText);
    connect(m_stock, &QComboBox::currentIndexChanged, this, &OutputChoices::ShowStockTip);

    m_design = new QComboBox(this);
    m_design->setObjectName(QStringLiteral("DesignChoice"));
    m_design->setAccessibleName(tr("Card design"));
    m_design->setToolTip(tr("Card design: what goes where on each card, its fonts and colours.\n"
                            "Your own designs go in %1").arg(design::UserDesignFolder()));
    for (const design::FoundDesign& found : design::FindDesigns().designs)
        m_design->addItem(found.title, found.name);

    // The page options, in a menu of their own so that the row keeps to
    // its caption line.
    m_pages = new QToolButton(this);
    m_pages->setObjectName(QStringLiteral("PageOptionsButton"));
    m_pages->setText(tr("Pages"));
    m_pages->setToolTip(tr("How the cards fill the pages: contacts side by side, the first card position, "
                           "crop marks, cut line, QR codes"));
    m_pages->setPopupMode(QToolButton::InstantPopup);
    auto* pagesMenu = new QMenu(m_pages);
    const auto option = [&](const char* name, const QString& text, const settings::Setting<bool>& setting) {
        QAction* action = pagesMenu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        action->setChecked(store.Get(setting));
        connect(action, &QAction::toggled, this, &OutputChoices::Store);
        return action;
    };
    m_mixedFill = option("MixedFillAction", tr("&Different contacts side by side"), settings::kMixedFill);
    m_cropMarks = option("CropMarksAction", tr("C&rop marks"), settings::kCropMarks);
    m_cutOutline = option("CutOutlineAction", tr("&Cut line on stock cards"), settings::kCutOutline);
    m_qrBacks = option("QrBacksAction", tr("&QR code on the back (a back page after each page)"), settings::kQrBacks);
    m_frontQr = option("FrontQrAction", tr("QR code on the &front (where the design has room)"), settings::kFrontQr);
    pagesMenu->addSeparator();
    auto* startRow = new QWidget(pagesMenu);
    auto* startLayout = new QHBoxLayout(startRow);
    startLayout->setContentsMargins(8, 2, 8, 2);
    auto* startLabel = new QLabel(tr("&Start at card:"), startRow);
    m_start = new QSpinBox(startRow);
    m_start->setObjectName(QStringLiteral("StartPositionChoice"));
    m_start->setRange(1, page::DefaultStock().CardCount());
    startLabel->setBuddy(m_start);
    startLayout->addWidget(startLabel);
    startLayout->addWidget(m_start);
    auto* startAction = new QWidgetAction(pagesMenu);
    startAction->setDefaultWidget(startRow);
    pagesMenu->addAction(startAction);
    m_pages->setMenu(pagesMenu);

    m_print = new QToolButton(this);
    m_print->setObjectName(QStringLiteral("PrintButton"));
    m_print->setText(tr("&Print..."));
    m_print->setToolTip(tr("Print the listed contacts on the chosen card stock, at their true size"));
    m_print->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(m_print);
    QAction* printAction = menu->addAction(tr("&Print..."));
    printAction->setObjectName(QStringLiteral("PrintAction"));
    QAction* calibrate = menu->addAction(tr("Print &Calibration..."));
    calibrate->setObjectName(QStringLiteral("CalibrationAction"));
    QAction* printShop = menu->addAction(tr("Export for Print &Shop..."));
    printShop->setObjectName(QStringLiteral("PrintShopAction"));
    connect(printShop, &QAction::triggered, this, &OutputChoices::PrintShopRequested);
    m_print->setMenu(menu);
    connect(m_print, &QToolButton::clicked, this, &OutputChoices::PrintRequested);
    connect(printAction, &QAction::triggered, this, &OutputChoices::PrintRequested);
    connect(calibrate, &QAction::triggered, this, &OutputChoices::CalibrationRequested);

    row->addWidget(m_format);
    row->addWidget(m_dpi);
    row->addWidget(m_stock);
    row->addWidget(m_design);
    row->addWidget(m_pages);
    row->addWidget(m_print);

    // Stored values; the settings table reads anything unknown as the
    // default, the first item.
    auto select = [](QComboBox* box, const QVariant& value) {
        const int index = box->findData(value);
        box->setCurrentIndex(index >= 0 ? index : 0);
    };
    select(m_format, store.Get(settings::kOutputFormat));
    select(m_dpi, store.Get(settings::kOutputDpi));
    // A name no stock has gives the six-card sheet.
    const page::Stock* stock = page::FindStock(store.Get(settings::kCardStock));
    // A stored stock the list does not offer (another category, chosen with
    // the command-line tool's names) is added rather than forgotten.
    if (stock && m_stock->findData(stock->name) < 0)
        m_stock->addItem(StockCaption(*stock), stock->name);
    select(m_stock, stock ? stock->name : page::DefaultStock().name);
    ShowStockTip();

    const QString storedDesign = store.Get(settings::kCardDesign);
    int designIndex = m_design->findData(storedDesign, Qt::UserRole, Qt::MatchFixedString);
    if (designIndex < 0)
        designIndex = m_design->findData(QString::fromLatin1(design::kDefaultDesign));
    m_design->setCurrentIndex(std::max(designIndex, 0));
    m_designIndex = m_design->currentIndex();
    if (!LoadChosenDesign()) {
        // The stored design no longer loads: the default is used.
        const int classic = m_design->findData(QString::fromLatin1(design::kDefaultDesign));
        m_design->setCurrentIndex(std::max(classic, 0));
        m_designIndex = m_design->currentIndex();
        LoadChosenDesign();
    }

    // The start position is one of the chosen stock's cards.
    const auto fitStart = [this] {
        const QSignalBlocker blocker(m_start);
        m_start->setMaximum(ChosenStock().CardCount());
    };
    fitStart();
    m_start->setValue(store.Get(settings::kStartPosition));
    connect(m_stock, &QComboBox::currentIndexChanged, this, fitStart);
    connect(m_start, &QSpinBox::valueChanged, this, &OutputChoices::Store);

    for (QComboBox* box : {m_format, m_dpi, m_stock, m_design}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        if (box != m_design)
            connect(box, &QComboBox::currentIndexChanged, this, &OutputChoices::Store);
    }
    connect(m_design, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index == m_designIndex)
            return;
        if (!LoadChosenDesign()) {
            const QSignalBlocker blocker(m_design);
            m_design->setCurrentIndex(m_designIndex);
            return;
        }
        m_designIndex = index;
        Store();
    });

    // The list's captions are long: the box keeps a short width in the
    // caption line, its list and the search's are as wide as they need.
    m_stock->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_stock->setMinimumContentsLength(14);
    const int listWidth = m_stock->view()->sizeHintForColumn(0) + 24;  // room for a scroll bar
    m_stock->view()->setMinimumWidth(listWidth);
    m_stock->completer()->popup()->setMinimumWidth(listWidth);
}

bool OutputChoices::LoadChosenDesign()
{
    QString error;
    const std::optional<design::CardDesign> found = design::FindDesign(DesignName(), &error);
    if (!found) {
        emit DesignRejected(error);
        return false;
    }
    m_runDesign = design::RunDesign(*found);
    return true;
}

QString OutputChoices::DesignName() const
{
    const QString name = m_design->currentData().toString();
    return name.isEmpty() ? QString::fromLatin1(design::kDefaultDesign) : name;
}

void OutputChoices::SettleStockText()
{
    const int index = m_stock->findText(m_stock->currentText(), Qt::MatchFixedString);
    if (index >= 0 && index != m_stock->currentIndex())
        m_stock->setCurrentIndex(index);
    else if (m_stock->currentText() != m_stock->itemText(m_stock->currentIndex()))
        m_stock->setEditText(m_stock->itemText(m_stock->currentIndex()));
    ShowStockNameStart();
}

void OutputChoices::ShowStockNameStart()
{
    // A caption wider than the box shows its beginning ("Six-card sheet
    // ..."), not its end, unless the user is typing in it.
    if (!m_stock->lineEdit()->hasFocus())
        m_stock->lineEdit()->setCursorPosition(0);
}

void OutputChoices::ShowStockTip()
{
    ShowStockNameStart();
    QString tip = tr("Card stock the cards are placed on:\n%1").arg(ChosenStock().Describe()) + u'\n'
        + tr("Type a brand, a part number or a card size to find a stock.");
    // The user's stock files that could not be read, and database files:
    // what makes a stock missing from the list is said where it is looked for.
    QStringList skipped;
    for (const page::StockProblem& problem : page::InstalledStocks().problems) {
        if (problem.origin == page::StockOrigin::User || problem.wholeFile)
            skipped.append(problem.Text());
    }
    if (!skipped.isEmpty())
        tip += u'\n' + tr("Stock files left out:\n%1").arg(skipped.join(u'\n'));
    m_stock->setToolTip(tip);
}

void OutputChoices::Store()
{
    m_store.Set(settings::kOutputFormat, m_format->currentData().toString());
    m_store.Set(settings::kOutputDpi, m_dpi->currentData().toInt());
    m_store.Set(settings::kCardStock, m_stock->currentData().toString());
    m_store.Set(settings::kCardDesign, DesignName());
    m_store.Set(settings::kMixedFill, m_mixedFill->isChecked());
    m_store.Set(settings::kCropMarks, m_cropMarks->isChecked());
    m_store.Set(settings::kCutOutline, m_cutOutline->isChecked());
    m_store.Set(settings::kQrBacks, m_qrBacks->isChecked());
    m_store.Set(settings::kFrontQr, m_frontQr->isChecked());
    m_store.Set(settings::kStartPosition, m_start->value());
}

bool OutputChoices::MixedFill() const
{
    return m_mixedFill->isChecked();
}

int OutputChoices::StartPosition() const
{
    return m_start->value();
}

bool OutputChoices::CropMarks() const
{
    return m_cropMarks->isChecked();
}

bool OutputChoices::CutOutline() const
{
    return m_cutOutline->isChecked();
}

bool OutputChoices::QrBacks() const
{
    return m_qrBacks->isChecked();
}

bool OutputChoices::FrontQr() const
{
    return m_frontQr->isChecked();
}

output::SheetFormat OutputChoices::Format() const
{
    return output::ParseSheetFormat(m_format->currentData().toString()).value_or(output::SheetFormat::Bmp);
}

int OutputChoices::Dpi() const
{
    return m_dpi->currentData().toInt();
}

const page::Stock& OutputChoices::ChosenStock() const
{
    const page::Stock* stock = page::FindStock(m_stock->currentData().toString());
    return stock ? *stock : page::DefaultStock();
}

const page::Stock* OutputChoices::Stock() const
{
    const page::Stock& stock = ChosenStock();
    return stock.screenSheet ? nullptr : &stock;
}

int OutputChoices::PreferredWidth() const
{
    return sizeHint().width();
}

}  // namespace app

namespace app {

void PlaceOutputChoices(OutputChoices& choices, const QRect& frame)
{
    // The frame's own caption keeps the left part of the line.
    const int captionRoom = std::min(frame.width() / 4, 110);
    const int width = std::min(choices.PreferredWidth(), frame.width() - captionRoom);
    const int height = std::min(choices.sizeHint().height(), 21);
    choices.setGeometry(frame.right() + 1 - width, frame.top() - 2, width, height);
    choices.raise();
}

void ApplyOutputChoices(const OutputChoices& choices, const settings::SettingsStore& store,
                        batch::BatchOptions& options)
{
    options.format = choices.Format();
    options.dpi = choices.Dpi();
    options.stock = choices.Stock();
    options.calibration = ReadCalibration(store);
    options.pageStyle.design = choices.Design();
    options.pageStyle.frontQr = choices.FrontQr();
    options.pageStyle.cropMarks = choices.CropMarks();
    options.pageStyle.outline = choices.CutOutline();
    options.fill = choices.MixedFill() ? batch::Fill::Mixed : batch::Fill::Same;
    options.startPosition = choices.StartPosition();
    options.back = choices.QrBacks() ? batch::BackSide::QrCode : batch::BackSide::None;
}

}  // namespace app
