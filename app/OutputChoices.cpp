#include "OutputChoices.h"

#include "page/Stock.h"
#include "settings/SettingsStore.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include <cmath>

namespace app {
namespace {

double ReadNumber(const settings::SettingsStore& store, const char* key, double fallback, double low, double high)
{
    bool ok = false;
    const double value = store.Read(QString::fromLatin1(key), QString()).toDouble(&ok);
    return ok && std::isfinite(value) && value >= low && value <= high ? value : fallback;
}

// How a stock is offered in the list: short, the paper and the card count.
QString StockCaption(const page::Stock& stock)
{
    if (stock.screenSheet)
        return OutputChoices::tr("6-card sheet");
    return OutputChoices::tr("%1, %2 cards").arg(stock.paper).arg(stock.CardCount());
}

}  // namespace

page::Calibration ReadCalibration(const settings::SettingsStore& store)
{
    page::Calibration c;
    c.offsetX = ReadNumber(store, kPrintOffsetXKey, 0, -kMaxOffsetMm, kMaxOffsetMm);
    c.offsetY = ReadNumber(store, kPrintOffsetYKey, 0, -kMaxOffsetMm, kMaxOffsetMm);
    c.scalePercent = ReadNumber(store, kPrintScaleKey, 100, kMinScalePercent, kMaxScalePercent);
    return c;
}

void WriteCalibration(settings::SettingsStore& store, const page::Calibration& calibration)
{
    store.Write(QString::fromLatin1(kPrintOffsetXKey), QString::number(calibration.offsetX));
    store.Write(QString::fromLatin1(kPrintOffsetYKey), QString::number(calibration.offsetY));
    store.Write(QString::fromLatin1(kPrintScaleKey), QString::number(calibration.scalePercent));
}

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
    for (const QString& name : card::FormatNames())
        m_format->addItem(name.toUpper(), name);

    m_dpi = new QComboBox(this);
    m_dpi->setObjectName(QStringLiteral("ResolutionChoice"));
    m_dpi->setToolTip(tr("Resolution of BMP and PNG pictures (PDF is always sharp)"));
    m_dpi->setAccessibleName(tr("Resolution"));
    for (int dpi : kOfferedDpis)
        m_dpi->addItem(tr("%1 dpi").arg(dpi), dpi);

    m_stock = new QComboBox(this);
    m_stock->setObjectName(QStringLiteral("StockChoice"));
    m_stock->setAccessibleName(tr("Card stock"));
    QString stockTips;
    for (const page::Stock& stock : page::Stocks()) {
        m_stock->addItem(StockCaption(stock), stock.name);
        stockTips += (stockTips.isEmpty() ? QString() : QStringLiteral("\n")) + stock.Describe();
    }
    m_stock->setToolTip(tr("Card stock the cards are placed on:\n%1").arg(stockTips));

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
    m_print->setMenu(menu);
    connect(m_print, &QToolButton::clicked, this, &OutputChoices::PrintRequested);
    connect(printAction, &QAction::triggered, this, &OutputChoices::PrintRequested);
    connect(calibrate, &QAction::triggered, this, &OutputChoices::CalibrationRequested);

    row->addWidget(m_format);
    row->addWidget(m_dpi);
    row->addWidget(m_stock);
    row->addWidget(m_print);

    // Stored values; anything unknown keeps the default (the first item).
    auto select = [](QComboBox* box, const QVariant& value) {
        const int index = box->findData(value);
        box->setCurrentIndex(index >= 0 ? index : 0);
    };
    const std::optional<card::SheetFormat> format =
        card::ParseSheetFormat(store.Read(QString::fromLatin1(kOutputFormatKey), QString()));
    select(m_format, card::FormatName(format.value_or(card::SheetFormat::Bmp)));
    select(m_dpi, store.Read(QString::fromLatin1(kOutputDpiKey), QString()).toInt());
    const page::Stock* stock = page::FindStock(store.Read(QString::fromLatin1(kCardStockKey), QString()));
    select(m_stock, stock ? stock->name : page::DefaultStock().name);

    for (QComboBox* box : {m_format, m_dpi, m_stock}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        connect(box, &QComboBox::currentIndexChanged, this, &OutputChoices::Store);
    }
}

void OutputChoices::Store()
{
    m_store.Write(QString::fromLatin1(kOutputFormatKey), m_format->currentData().toString());
    m_store.Write(QString::fromLatin1(kOutputDpiKey), QString::number(m_dpi->currentData().toInt()));
    m_store.Write(QString::fromLatin1(kCardStockKey), m_stock->currentData().toString());
}

card::SheetFormat OutputChoices::Format() const
{
    return card::ParseSheetFormat(m_format->currentData().toString()).value_or(card::SheetFormat::Bmp);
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
    options.pageStyle.calibration = ReadCalibration(store);
}

}  // namespace app
