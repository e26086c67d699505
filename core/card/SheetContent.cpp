#include "card/SheetContent.h"

namespace card {

QString* SheetContent::CaptionOf(ElementId id)
{
    switch (id) {
    case ElementId::a1: return &a1;
    case ElementId::b1: return &b1;
    case ElementId::c1: return &c1;
    case ElementId::d1: return &d1;
    case ElementId::e1: return &e1;
    case ElementId::f1: return &f1;
    case ElementId::g1: return &g1;
    case ElementId::h1: return &h1;
    case ElementId::i1: return &i1;
    case ElementId::j1: return &j1;
    default: return nullptr;
    }
}

const QString* SheetContent::CaptionOf(ElementId id) const
{
    return const_cast<SheetContent*>(this)->CaptionOf(id);
}

SheetContent SheetContent::Design()
{
    SheetContent c;
    for (const Element& e : Elements()) {
        if (QString* caption = c.CaptionOf(e.id))
            *caption = QString::fromUtf8(e.caption);
    }
    return c;
}

}  // namespace card
