#pragma once

#include <memory>

namespace design {
struct CardDesign;
}

namespace page {

// How the pages of cards look beside the cards themselves.
struct PageStyle {
    // The dotted cut line on stock cards, drawn on the card's edge itself
    // where the crop marks point (perforated stock has its own edge, so it
    // is off by default); the six-card sheet always shows its design
    // outline.
    bool outline = false;
    // Short marks in the margins and gutters at every card edge.
    bool cropMarks = false;
    // The card design; none for the built-in classic card, drawn by its own
    // renderer (card/SheetRenderer.h).
    std::shared_ptr<const design::CardDesign> design;
    // QR codes a design marks optional are drawn on the cards' fronts.
    bool frontQr = false;
    // Back pages show the design's own back (its <back>) instead of a QR
    // code of the contact.
    bool designBacks = false;
    // The paper of a back page is turned over its short edge (duplex
    // printers' "short-edge binding"): the backs lie top to bottom mirrored
    // behind their fronts instead of left to right.
    bool flipShortEdge = false;
};

}  // namespace page
