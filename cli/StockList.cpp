/*
 * Prints the stocks of the installed catalogue as an aligned text table, validates a --category
 * value, and reports stock files that could not be loaded. WriteStockList first writes each stock
 * of page::Stocks() on its own line, for the default category or all. It then writes a summary
 * naming the folders searched, followed by the catalogue stocks the category selects.
 * ProblemWithStockCategory gives the message for a category neither listing would recognise.
 * WarnAboutStockFiles writes the catalogue's load problems to an error stream, folding single
 * database templates into one count unless verbose.
 */
#include "StockList.h"

#include "page/StockDatabase.h"
#include "report/VisibleText.h"

#include <QDir>

#include <algorithm>
#include <vector>

namespace cli {
namespace {

// The comparison ignores case, so "ALL" or "All" select everything just like the constant.
bool IsAll(const QString& category)
{
    return category.compare(QLatin1String(kAllStockCategories), Qt::CaseInsensitive) == 0;
}

// "~/..." for a folder in the home folder.
QString Shown(const QString& folder)
{
    const QString home = QDir::homePath();
    // Requiring the separator keeps a sibling such as /h/u2 from matching home /h/u. Without the
    // empty and "/" checks, an unset home or a root home would turn every path into "~".
    if (!home.isEmpty() && home != u'/' && folder.startsWith(home + u'/'))
        return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}

// All rows are built as strings first, so each column's width is known before any line is written.
void WriteTable(QTextStream& out, const std::vector<const page::Stock*>& stocks)
{
    const QStringList headings = {QStringLiteral("NAME"),  QStringLiteral("BRAND"), QStringLiteral("PART"),
                                  QStringLiteral("DESCRIPTION"), QStringLiteral("PAPER"), QStringLiteral("CARD"),
                                  QStringLiteral("CARDS")};
    std::vector<QStringList> rows;
    rows.push_back(headings);
    for (const page::Stock* stock : stocks) {
        QString description = report::WithoutControls(stock->description);
        if (stock->origin == page::StockOrigin::User)
            description = description.isEmpty() ? QStringLiteral("(yours)") : description + QStringLiteral(" (yours)");
        // The designs are drawn for landscape cards: they fill only part of a portrait one.
        const QSizeF face = stock->FaceSize();
        const QString card = face.height() > face.width() ? stock->CardSizeText() + QStringLiteral(" portrait")
                                                           : stock->CardSizeText();
        rows.push_back({stock->name, report::WithoutControls(stock->brand), report::WithoutControls(stock->part),
                        description, stock->paper, card, QString::number(stock->CardCount())});
    }
    // Each width is the longest cell in its column, headings included. Every row has the same
    // seven cells as the headings.
    std::vector<qsizetype> widths(headings.size(), 0);
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i) {
            // The other columns are padded on the right with two extra spaces as a gap. The last
            // column is padded on the left: with width 5, "12" becomes "   12".
            if (i + 1 == row.size())
                line += row[i].rightJustified(widths[i]);  // the count, right-aligned
            else
                line += row[i].leftJustified(widths[i] + 2);
        }
        out << line << "\n";
    }
}

}  // namespace

// Returns an empty string for an accepted category: "all", the default category, or any catalogue
// category, in any letter case.
QString ProblemWithStockCategory(const QString& category)
{
    if (IsAll(category) || category.compare(QLatin1String(kDefaultStockCategory), Qt::CaseInsensitive) == 0)
        return QString();
    const QStringList known = page::InstalledStocks().Categories();
    if (known.contains(category, Qt::CaseInsensitive))
        return QString();
    // The choices put "all" and the default category first, then the catalogue's categories. The
    // duplicate check is case-sensitive, so names differing only in case can both appear.
    QStringList choices{QLatin1String(kAllStockCategories), QLatin1String(kDefaultStockCategory)};
    for (const QString& name : known) {
        if (!choices.contains(name))
            choices.append(name);
    }
    return QStringLiteral("unknown category '%1' (use %2)").arg(category, choices.join(QStringLiteral(", ")));
}

void WriteStockList(QTextStream& out, const QString& category)
{
    const page::StockCatalogue& catalogue = page::InstalledStocks();
    const bool all = IsAll(category);
    // The page::Stocks() lines are written only for the default category or all; other categories
    // see just the table.
    const bool businessCards = all || category.compare(QLatin1String(kDefaultStockCategory), Qt::CaseInsensitive) == 0;
    if (businessCards) {
        for (const page::Stock& stock : page::Stocks())
            out << stock.Describe() << "\n";
    }
    std::vector<const page::Stock*> listed;
    for (const page::Stock& stock : catalogue.stocks) {
        // User stocks are listed whatever the category, so a category with no database stocks can
        // still show the user's own.
        if (all || stock.origin == page::StockOrigin::User || stock.InCategory(category))
            listed.push_back(&stock);
    }
    const QString userFolder = Shown(catalogue.folders.user);
    // With no template files, the count and folder summary are replaced by a hint on where stocks
    // can come from.
    if (catalogue.templateFiles == 0) {
        out << "\nNo stock template database is installed (package glabels-data, libglabels-3.0/templates in the "
               "data folders): install it for some 1,700 more stocks, or put stock files of your own in "
            << userFolder << ".\n";
    } else {
        QStringList folders;
        for (const QString& folder : catalogue.folders.templates)
            folders.append(Shown(folder));
        // The count includes user stocks, since `listed` holds them alongside the database ones.
        out << "\n"
            << (all ? QStringLiteral("All %1 stocks").arg(listed.size())
                    : QStringLiteral("%1 stocks of the category %2").arg(listed.size()).arg(category.toLower()))
            << " from " << folders.join(QStringLiteral(", ")) << " and " << userFolder
            << "; --category mail, label, all, ... lists others.\n";
    }
    if (!listed.empty()) {
        out << "\n";
        WriteTable(out, listed);
        // This portrait test matches the one in WriteTable, so the note appears only when some row
        // was marked portrait.
        const bool anyPortrait = std::any_of(listed.cbegin(), listed.cend(), [](const page::Stock* stock) {
            return stock->FaceSize().height() > stock->FaceSize().width();
        });
        if (anyPortrait)
            out << "\nCards marked portrait are taller than wide: the designs are drawn for landscape cards and "
                   "fill only part of them.\n";
    }
    out.flush();
}

void WarnAboutStockFiles(QTextStream& err, bool databaseTemplates, bool verbose)
{
    int databaseLeftOut = 0;
    for (const page::StockProblem& problem : page::InstalledStocks().problems) {
        // Whole-file problems are always reported. Only single templates from the database can be
        // hidden or counted.
        const bool databaseTemplate = problem.origin == page::StockOrigin::Database && !problem.wholeFile;
        // Without databaseTemplates, these problems are dropped entirely: they are neither shown
        // nor counted.
        if (databaseTemplate && !databaseTemplates)
            continue;
        if (databaseTemplate && !verbose) {
            ++databaseLeftOut;
            continue;
        }
        err << "quorlin-cli: warning: " << (problem.wholeFile ? "stock file skipped: " : "stock left out: ")
            << report::EscapeControls(problem.Text()) << "\n";
    }
    // The hidden database templates get a single summary line, with singular or plural wording
    // chosen by the count.
    if (databaseLeftOut > 0)
        err << "quorlin-cli: warning: " << databaseLeftOut
            << (databaseLeftOut == 1 ? " stock" : " stocks") << " of the template database left out; --verbose lists "
            << (databaseLeftOut == 1 ? "it" : "them") << "\n";
    err.flush();
}

}  // namespace cli
