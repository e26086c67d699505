#pragma once

#include "page/Stock.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// Stocks read at run time: the label designer's template database (package
// glabels-data: libglabels-3.0/templates in the data folders of
// XDG_DATA_DIRS) and the user's own stock files in the same XML form
// ($XDG_DATA_HOME/quorlin/stocks, ~/.local/share/quorlin/stocks by default).
//
// The form read (glabels 3 templates, plain or in the
// http://glabels.org/xmlns/3.0/ namespace):
//
//   <Glabels-templates>
//     <Template brand="Avery" part="5371" size="US-Letter" _description="Business Cards">
//       <Meta category="card"/> <Meta category="business-card"/>
//       <Label-rectangle id="0" width="3.5in" height="2in" round="0">
//         <Layout nx="2" ny="5" x0="0.75in" y0="0.5in" dx="3.5in" dy="2in"/>
//       </Label-rectangle>
//     </Template>
//     <Template brand="Avery" part="8371" equiv="5371"/>
//   </Glabels-templates>
//
// Lengths are a number with pt, in, mm, cm or pc, points without a unit.
// `size` names a paper of paper-sizes.xml (A4, US-Letter, ...) or is
// "Other" with the template's own width and height. A template may hold
// several Layout elements; cards that make no one regular grid are kept as
// a list of rectangles. Only rectangular labels and cards are read:
// templates of round, elliptical and CD labels are passed over without a
// word. `equiv` makes another part of the same brand with the geometry of
// the one it names, which may be in another file.
//
// A label of the categories "foldable" or "business-card" with a
// <Markup-line> across it through its middle, top to bottom or left to
// right, is folded there (Stock::fold): two cards' size, one card once
// folded, such as
//
//   <Label-rectangle id="0" width="170mm" height="54mm">
//     <Markup-line x1="85mm" y1="0mm" x2="85mm" y2="54mm"/>
//     <Layout nx="1" ny="5" x0="20mm" y0="13.5mm" dx="170mm" dy="54mm"/>
//   </Label-rectangle>
//
// (Rayfilm VIZ3). Markup lines elsewhere (a slit in a label's backing,
// the parting of two labels) are not folds.
namespace page {

struct StockProblem {
    QString file;
    qint64 line = 0;  // 0 when the whole file is concerned and no line is known
    QString message;
    // A whole file left out (unreadable, not well-formed XML, not a template
    // file), rather than one template of it.
    bool wholeFile = false;
    StockOrigin origin = StockOrigin::Database;

    // "FILE:LINE: message", or "FILE: message" without a line.
    QString Text() const;
};

struct StockFolders {
    QStringList templates;  // template database folders, each read once, in order
    QString user;           // the user's stock folder; need not exist
};

// The folders of the environment: every libglabels-3.0/templates folder in
// the data folders (XDG_DATA_HOME, then XDG_DATA_DIRS) and the user's
// quorlin/stocks folder.
StockFolders StockFoldersFromEnvironment();

struct StockCatalogue {
    // The user's stocks, then the database's, each sorted by brand and part
    // (part numbers in numeric order). Names are unique: a user stock hides
    // a database stock of the same name; a name of a built-in stock is
    // never taken (such a template is left out and reported).
    std::vector<Stock> stocks;
    StockFolders folders;
    int templateFiles = 0;  // database files read
    QList<StockProblem> problems;

    // The stock of this name (see FindStock), or nullptr.
    const Stock* Find(const QString& name) const;
    // The category ids the stocks carry, sorted.
    QStringList Categories() const;

private:
    friend StockCatalogue ReadStockCatalogue(const StockFolders& folders);
    QHash<QString, int> m_bySlug;  // slug -> index into stocks
};

// Reads every template file of `folders.templates` (the files named
// "*-templates.xml", and paper-sizes.xml for the paper names) and every
// "*.xml" file of `folders.user`. A file that cannot be read, is not
// well-formed or is no template file is skipped; a template with a missing
// or impossible value (a length that is no length, cards off the page) is
// skipped; each is reported in `problems` with its file and line.
StockCatalogue ReadStockCatalogue(const StockFolders& folders);

// The catalogue of this process's environment, read on first use (about
// 20 ms for the whole database) and kept to the end of the process. Safe to
// call from any thread. The stocks' addresses stay valid to the end.
const StockCatalogue& InstalledStocks();

}  // namespace page
