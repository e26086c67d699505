#pragma once

#include <QString>
#include <QTextStream>

// What quorlin-cli says about card stocks: the listing of --stock list and
// the words about stock files that could not be read.
namespace cli {

// The category --stock list shows unless --category names another.
inline constexpr const char* kDefaultStockCategory = "business-card";
// --category all: every stock.
inline constexpr const char* kAllStockCategories = "all";

// Why `category` is no category --stock list can show; empty when it is:
// "all", or a category a stock carries (any case).
QString ProblemWithStockCategory(const QString& category);

// Writes --stock list for `category`: for business cards (and all) the
// built-in stocks first, one Describe() line each, as the listing always
// began; then a table of the other stocks of the category, the user's own
// first: name, brand, part, description, paper, card size and cards per
// page, under a line starting "NAME " (the shell completions read the names
// below it). The user's stocks are listed whatever the category.
void WriteStockList(QTextStream& out, const QString& category);

// Says on `err` what went wrong reading the stock files: every user's file
// or template left out, and every database file left out; with
// `databaseTemplates`, the database's templates left out too (their
// figures are impossible): each one when `verbose`, else one line saying
// how many (the user cannot mend a system package). Nothing when all was
// read.
void WarnAboutStockFiles(QTextStream& err, bool databaseTemplates, bool verbose = false);

}  // namespace cli
