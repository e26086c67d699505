/*
 * Builds the blank design sheet from the element table.
 */
#include "card/SheetContent.h"

namespace card {

SheetContent SheetContent::Design()
{
    SheetContent c;
    c.blank = true;
    // Rows without a text field, such as LogoCaption, are skipped. Photo, logo, fields and code
    // stay empty, and the visibilities keep their defaults.
    for (const Element& e : Elements()) {
        if (e.text)
            c.*e.text = QString::fromUtf8(e.caption);
    }
    return c;
}

}  // namespace card
