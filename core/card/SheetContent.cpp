#include "card/SheetContent.h"

namespace card {

QString* SheetContent::CaptionOf(ElementId id)
{
    switch (id) {
    case ElementId::a1: return &name;
    case ElementId::b1: return &organisation;
    case ElementId::c1: return &address1;
    case ElementId::d1: return &address2;
    case ElementId::e1: return &address3;
    case ElementId::f1: return &address4;
    case ElementId::g1: return &address5;
    case ElementId::h1: return &email;
    case ElementId::i1: return &phone;
    case ElementId::j1: return &web;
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
