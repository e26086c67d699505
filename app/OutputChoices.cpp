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
#include <QListView>
#include <QMenu>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QToolButton>
#include <QToolTip>
#include <QWidgetAction>

#include <algorithm>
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

// What the list keeps with each stock besides its name: the text a search
// looks in, and the group the category filter picks by.
constexpr int kSearchRole = Qt::UserRole + 1;
// How many close names are offered for text that matches no stock.
constexpr int kSuggestedStocks = 5;
constexpr int kGroupRole = Qt::UserRole + 2;

// The groups of the list, in its order, and the category filter's choices
// beside "every stock".
enum class StockGroup { BusinessCards, Mail, Other };

StockGroup GroupOf(const page::Stock& stock)
{
    if (stock.origin != page::StockOrigin::Database || stock.InCategory(QString::fromLatin1(page::kBusinessCardCategory)))
        return StockGroup::BusinessCards;
    return stock.InCategory(QStringLiteral("mail")) ? StockGroup::Mail : StockGroup::Other;
}

// The stocks the list offers, in its order: the built-in ones, the user's
// own and the business-card stocks of the template database, then its mail
// labels, then everything else it has.
std::vector<const page::Stock*> OfferedStocks()
{
    std::vector<const page::Stock*> stocks;
    for (const page::Stock& stock : page::Stocks())
        stocks.push_back(&stock);
    for (const page::Stock& stock : page::InstalledStocks().stocks)
        stocks.push_back(&stock);
    std::stable_sort(stocks.begin(), stocks.end(), [](const page::Stock* a, const page::Stock* b) {
        return GroupOf(*a) < GroupOf(*b);
    });
    return stocks;
}

// The titles of the designs that come with the program, for translation;
// a design of the user's keeps its own title.
constexpr const char* kDesignTitles[] = {
    QT_TRANSLATE_NOOP("app::OutputChoices", "Classic"),
    QT_TRANSLATE_NOOP("app::OutputChoices", "Modern"),
    QT_TRANSLATE_NOOP("app::OutputChoices", "Address label"),
};

QString DesignCaption(const design::FoundDesign& found)
{
    if (found.origin == design::DesignOrigin::User)
        return found.title;
    for (const char* title : kDesignTitles) {
        if (found.title == QLatin1String(title))
            return OutputChoices::tr(title);
    }
    return found.title;
}

}  // namespace

QString StockSearchKey(const QString& text)
{
    // "85 x 55", "85x55" and "85×55" are one size; case plays no part.
    QString key;
    for (const QChar c : text.toCaseFolded()) {
        if (c.isSpace())
            continue;
        key += c == QChar(0x00D7) ? u'x' : c;
    }
    return key;
}

// The stock list as the search Return makes sees it: the stocks of the
// chosen category whose caption or name holds what was typed (spaces and the
// kind of "x" aside); when none does, the names closest to it
// (page::SuggestStocks, as the command line suggests them).
class StockSearchModel final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetCategory(int group)
    {
        m_group = group;
        Refilter();
    }
    void SetQuery(const QString& text)
    {
        m_text = text;
        m_query = StockSearchKey(text);
        Refilter();
    }
    // Whether the rows shown hold what was typed (rather than suggestions).
    bool Matches() const { return m_suggested.isEmpty(); }
    bool InCategory(int sourceRow) const
    {
        return m_group < 0 || sourceModel()->index(sourceRow, 0).data(kGroupRole).toInt() == m_group;
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override
    {
        if (!InCategory(sourceRow))
            return false;
        const QModelIndex index = sourceModel()->index(sourceRow, 0);
        if (!m_suggested.isEmpty())
            return m_suggested.contains(index.data(Qt::UserRole).toString());
        return index.data(kSearchRole).toString().contains(m_query);
    }

private:
    void Refilter()
    {
        m_suggested.clear();
        invalidateFilter();
        if (rowCount() == 0 && !m_query.isEmpty()) {
            m_suggested = page::SuggestStocks(m_text, kSuggestedStocks);
            invalidateFilter();
        }
    }

    int m_group = -1;  // a StockGroup; -1: all
    QString m_text;
    QString m_query;
    QStringList m_suggested;
};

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
        AddStock(*stock);
    // The popup offers the captions that hold what is typed; Return takes
    // the stock the search finds for it (TypedStock: spaces and the kind
    // of "x" aside, a part number, close names said when none).
    m_search = new StockSearchModel(this);
    m_search->setSourceModel(m_stock->model());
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

    // Which stocks the list and its search show: all, or one group.
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("StockCategoryChoice"));
    m_category->setAccessibleName(tr("Stock category"));
    m_category->setToolTip(tr("Which card stocks the list shows"));
    m_category->addItem(tr("All stocks"), -1);
    m_category->addItem(tr("Business cards"), int(StockGroup::BusinessCards));
    m_category->addItem(tr("Mail labels"), int(StockGroup::Mail));
    m_category->addItem(tr("Other labels"), int(StockGroup::Other));
    connect(m_category, &QComboBox::currentIndexChanged, this, &OutputChoices::ApplyCategory);
    connect(m_stock, &QComboBox::currentIndexChanged, this, &OutputChoices::ApplyCategory);

    m_design = new QComboBox(this);
    m_design->setObjectName(QStringLiteral("DesignChoice"));
    m_design->setAccessibleName(tr("Card design"));
    const design::DesignCatalogue designs = design::FindDesigns();
    for (const design::FoundDesign& found : designs.designs)
        m_design->addItem(DesignCaption(found), found.name);
    // A design file that does not read is left out of the list, and said:
    // in the list's tip, and to the window (SkippedDesigns).
    m_skippedDesigns = designs.problems;
    QString designTip = tr("Card design: what goes where on each card, its fonts and colours.\n"
                           "Your own designs go in %1").arg(design::UserDesignFolder());
    if (!m_skippedDesigns.isEmpty())
        designTip += u'\n' + tr("Design files left out:\n%1").arg(m_skippedDesigns.join(u'\n'));
    m_design->setToolTip(designTip);

    // The page options, in a menu of their own so that the row keeps to
    // its caption line.
    m_pages = new QToolButton(this);
    m_pages->setObjectName(QStringLiteral("PageOptionsButton"));
    m_pages->setText(tr("Pa&ges"));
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
    m_mixedFill = option("MixedFillAction", tr("Different contacts side &by side"), settings::kMixedFill);
    m_cropMarks = option("CropMarksAction", tr("C&rop marks"), settings::kCropMarks);
    m_cutOutline = option("CutOutlineAction", tr("C&ut line on stock cards"), settings::kCutOutline);
    m_qrBacks = option("QrBacksAction", tr("&QR code on the back (a back page after each page)"), settings::kQrBacks);
    m_frontQr = option("FrontQrAction", tr("QR code on the &front (where the design has room)"), settings::kFrontQr);
    m_designBacks = option("DesignBacksAction", tr("The design's own bac&k (where the design has one)"),
                           settings::kDesignBacks);
    m_flipShortEdge = option("FlipShortEdgeAction", tr("Backs for s&hort-edge duplex printing"),
                             settings::kFlipShortEdge);
    pagesMenu->addSeparator();
    auto* startRow = new QWidget(pagesMenu);
    auto* startLayout = new QHBoxLayout(startRow);
    startLayout->setContentsMargins(8, 2, 8, 2);
    auto* startLabel = new QLabel(tr("Start at car&d:"), startRow);
    m_start = new QSpinBox(startRow);
    m_start->setObjectName(QStringLiteral("StartPositionChoice"));
    m_start->setRange(1, page::DefaultStock().CardCount());
    startLabel->setBuddy(m_start);
    // The row hands the focus to its box.
    startRow->setFocusPolicy(Qt::StrongFocus);
    startRow->setFocusProxy(m_start);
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
    QAction* printAction = menu->addAction(tr("P&rint..."));
    printAction->setObjectName(QStringLiteral("PrintAction"));
    QAction* calibrate = menu->addAction(tr("Print Cali&bration..."));
    calibrate->setObjectName(QStringLiteral("CalibrationAction"));
    QAction* printShop = menu->addAction(tr("E&xport for Print Shop..."));
    printShop->setObjectName(QStringLiteral("PrintShopAction"));
    connect(printShop, &QAction::triggered, this, &OutputChoices::PrintShopRequested);
    m_print->setMenu(menu);
    connect(m_print, &QToolButton::clicked, this, &OutputChoices::PrintRequested);
    connect(printAction, &QAction::triggered, this, &OutputChoices::PrintRequested);
    connect(calibrate, &QAction::triggered, this, &OutputChoices::CalibrationRequested);

    row->addWidget(m_format);
    row->addWidget(m_dpi);
    row->addWidget(m_category);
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
        AddStock(*stock);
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

void OutputChoices::AddStock(const page::Stock& stock)
{
    const QString caption = StockCaption(stock);
    m_stock->addItem(caption, stock.name);
    const int row = m_stock->count() - 1;
    m_stock->setItemData(row, StockSearchKey(caption + u' ' + stock.name), kSearchRole);
    m_stock->setItemData(row, int(GroupOf(stock)), kGroupRole);
}

void OutputChoices::ApplyCategory()
{
    const int group = m_category->currentData().toInt();
    m_search->SetCategory(group);
    auto* view = qobject_cast<QListView*>(m_stock->view());
    for (int row = 0; view && row < m_stock->count(); ++row)
        view->setRowHidden(row, !m_search->InCategory(row) && row != m_stock->currentIndex());
}

int OutputChoices::TypedStock() const
{
    const QString text = m_stock->currentText().trimmed();
    if (text.isEmpty())
        return -1;
    // A caption typed out, a stock's name or part, then the first stock
    // the search shows for it.
    int index = m_stock->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        return index;
    if (const page::Stock* named = page::FindStock(text); named && (index = m_stock->findData(named->name)) >= 0)
        return index;
    m_search->SetQuery(text);
    if (!m_search->Matches() || m_search->rowCount() == 0)
        return -1;
    for (int row = 0; row < m_search->rowCount(); ++row) {
        const int source = m_search->mapToSource(m_search->index(row, 0)).row();
        if (const page::Stock* stock = page::FindStock(m_stock->itemData(source).toString());
            stock && stock->part.compare(text, Qt::CaseInsensitive) == 0)
            return source;
    }
    return m_search->mapToSource(m_search->index(0, 0)).row();
}

void OutputChoices::SettleStockText()
{
    const QString typed = m_stock->currentText();
    // Called again once the box shows the chosen stock's caption (editing
    // ends twice on Return): nothing was typed then, and what was said stays.
    if (typed == m_stock->itemText(m_stock->currentIndex())) {
        ShowStockNameStart();
        return;
    }
    const int index = TypedStock();
    if (index >= 0) {
        m_stockNotice.clear();
        if (index != m_stock->currentIndex())
            m_stock->setCurrentIndex(index);
    } else {
        // Nothing holds what was typed: the chosen stock stays, and the
        // closest names are said.
        const QStringList close = page::SuggestStocks(typed, kSuggestedStocks);
        m_stockNotice = close.isEmpty()
            ? tr("No card stock matches \"%1\".").arg(typed)
            : tr("No card stock matches \"%1\". Did you mean %2?").arg(typed, close.join(QStringLiteral(", ")));
        QToolTip::showText(m_stock->mapToGlobal(QPoint(0, m_stock->height())), m_stockNotice, m_stock);
    }
    if (m_stock->currentText() != m_stock->itemText(m_stock->currentIndex()))
        m_stock->setEditText(m_stock->itemText(m_stock->currentIndex()));
    m_search->SetQuery(QString());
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
    m_store.Set(settings::kDesignBacks, m_designBacks->isChecked());
    m_store.Set(settings::kFlipShortEdge, m_flipShortEdge->isChecked());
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

bool OutputChoices::DesignBacks() const
{
    return m_designBacks->isChecked();
}

bool OutputChoices::FlipShortEdge() const
{
    return m_flipShortEdge->isChecked();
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
    // The design's own back where it has one; a design without one keeps
    // the QR code back when that is chosen too.
    if (choices.DesignBacks() && options.pageStyle.design && options.pageStyle.design->HasBack())
        options.back = batch::BackSide::Design;
    options.pageStyle.flipShortEdge = choices.FlipShortEdge();
}

}  // namespace app
