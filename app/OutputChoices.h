#pragma once

#include "batch/BatchConverter.h"
#include "batch/PrintCalibration.h"
#include "output/SheetFormat.h"
#include "page/PageComposer.h"

#include <memory>

#include <QWidget>

class QAction;
class QComboBox;
class QSpinBox;
class QToolButton;

namespace settings {
class SettingsStore;
}

namespace page {
struct Stock;
}

namespace app {

// The range of the print calibration (the calibration dialog offers no
// more than this) and how the settings keep it.
using batch::kMaxOffsetMm;
using batch::kMaxScalePercent;
using batch::kMinScalePercent;
using batch::ReadCalibration;
using batch::WriteCalibration;

// The output choices beside the "Save Option" caption: the file format, the
// resolution of pictures, the card stock (a searchable list, with a filter
// by category: the built-in stocks, the user's own and the template
// database's business-card stocks first, then its mail labels and its other
// stocks, each with its card size and count), the card design, and a "Print..."
// button whose menu
// also holds "Print Calibration...". Each choice is kept in the settings as
// soon as it changes; unknown stored values read as the defaults (BMP,
// 96 dpi, the six-card sheet), so the described output stays the default.
class StockSearchModel;

// The text a stock search compares: case folded, without spaces, "×" as
// "x" (so "85x55", "85 x 55" and "85×55" find one another).
QString StockSearchKey(const QString& text);

class OutputChoices final : public QWidget {
    Q_OBJECT
public:
    OutputChoices(settings::SettingsStore& store, QWidget* parent);

    output::SheetFormat Format() const;
    int Dpi() const;
    // The chosen stock; nullptr for the six-card sheet.
    const page::Stock* Stock() const;
    // The chosen stock, the six-card sheet included.
    const page::Stock& ChosenStock() const;

    // The chosen design, as a run draws it: nullptr for the built-in
    // classic card (design::RunDesign).
    std::shared_ptr<const design::CardDesign> Design() const { return m_runDesign; }
    // The chosen design's name ("classic", "modern", a user's design).
    QString DesignName() const;
    // The page options: how contacts fill the pages, the card position the
    // first page starts at (within the chosen stock), crop marks, the cut
    // line, QR codes on the backs and on the fronts.
    bool MixedFill() const;
    int StartPosition() const;
    bool CropMarks() const;
    bool CutOutline() const;
    bool QrBacks() const;
    bool FrontQr() const;
    // The design's own back on back pages (where the chosen design has one).
    bool DesignBacks() const;
    // Back pages for short-edge duplex printing.
    bool FlipShortEdge() const;
    // The width the row needs at its height.
    int PreferredWidth() const;
    // The design files that could not be read, each "FILE:LINE: message";
    // they are not in the list.
    const QStringList& SkippedDesigns() const { return m_skippedDesigns; }
    // What the stock box said last about text that matched no stock (with
    // the closest names); empty after a stock was found.
    QString StockNotice() const { return m_stockNotice; }

signals:
    void PrintRequested();
    void CalibrationRequested();
    void PrintShopRequested();
    // A design that was chosen could not be read (its file changed or was
    // removed since the list was made): `message` names the file, the line
    // and the problem. The previous design stays chosen.
    void DesignRejected(const QString& message);

private:
    void Store();
    // After typing in the stock list: the stock whose caption was typed
    // out is chosen; any other text gives way to the chosen stock's.
    void SettleStockText();
    // The list's row of the stock the text typed in the box names, or the
    // first the search finds for it; -1 when nothing matches.
    int TypedStock() const;
    void AddStock(const page::Stock& stock);
    // Shows the stocks of the chosen category only (the chosen stock stays).
    void ApplyCategory();
    void ShowStockTip();
    void ShowStockNameStart();
    // Loads the design the list shows; false (and the signal) when it fails.
    bool LoadChosenDesign();

    settings::SettingsStore& m_store;
    QComboBox* m_format = nullptr;
    QComboBox* m_dpi = nullptr;
    QComboBox* m_stock = nullptr;
    QComboBox* m_category = nullptr;
    StockSearchModel* m_search = nullptr;
    QString m_stockNotice;
    QStringList m_skippedDesigns;
    QComboBox* m_design = nullptr;
    QToolButton* m_pages = nullptr;
    QAction* m_mixedFill = nullptr;
    QAction* m_cropMarks = nullptr;
    QAction* m_cutOutline = nullptr;
    QAction* m_qrBacks = nullptr;
    QAction* m_frontQr = nullptr;
    QAction* m_designBacks = nullptr;
    QAction* m_flipShortEdge = nullptr;
    QSpinBox* m_start = nullptr;
    int m_designIndex = 0;  // the design in use, kept when another fails to load
    std::shared_ptr<const design::CardDesign> m_runDesign;
    QToolButton* m_print = nullptr;
};

// Places the row in the caption line of the save options frame at `frame`
// (its geometry in the row's parent), flush with the frame's right edge.
void PlaceOutputChoices(OutputChoices& choices, const QRect& frame);

// The chosen format, resolution and stock, and the stored print
// calibration (for PDF and stock pages), into a batch's options.
void ApplyOutputChoices(const OutputChoices& choices, const settings::SettingsStore& store,
                        batch::BatchOptions& options);

}  // namespace app
