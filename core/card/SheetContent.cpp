#include "card/SheetContent.h"

namespace card {

SheetContent SheetContent::Design()
{
    SheetContent c;
    c.a1 = QStringLiteral("Your Company Name Here");
    c.b1 = QStringLiteral("Company Tagline");
    c.c1 = QStringLiteral("Address Line 1");
    c.d1 = QStringLiteral("Address Line 2");
    c.e1 = QStringLiteral("Address Line 3");
    c.f1 = QStringLiteral("Address Line 4");
    c.g1 = QStringLiteral("Address Line 5");
    c.h1 = QStringLiteral("E - mail Address");
    c.i1 = QStringLiteral("Contact Details");
    c.j1 = QStringLiteral("Website URL");
    return c;
}

}  // namespace card
