#pragma once

#include "card/SheetContent.h"
#include "design/CardDesign.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QStringList>

#include <memory>
#include <optional>

class QPainter;

namespace page {

struct QrSymbol;

// What drawing made of one text element of a design on one card.
struct DesignTextCheck {
    QString id;         // the element's id; empty when it has none
    QString element;    // the element for people (design::Element::Describe)
    QString text;       // the whole value, label included
    QStringList lines;  // the lines drawn, top to bottom (the last one cut when clipped)
    double designPoints = 0;
    double points = 0;     // the size drawn
    bool shrunk = false;   // drawn smaller than designed to fit
    bool wrapped = false;  // set on more than one line to fit
    bool clipped = false;  // cut even at the smallest size and on every line allowed
};

struct DesignCheck {
    QList<DesignTextCheck> texts;  // every text element that shows a value, in file order
    // Texts with a value that the card has no room for (their box reaches
    // past its safe area): left off, never painted; the whole value is
    // their one line.
    QList<DesignTextCheck> leftOff;
    int designAddressLines = 0;    // the address lines the design shows (0: none)
    bool addressJoined = false;    // lines beyond them joined onto the last one
    // The card's size when it is portrait and the design is drawn for
    // landscape cards (it fills only part of it); empty otherwise.
    QSizeF portraitCard;
    // For people: an address with more lines than the design shows
    // (joined onto its last line), every text that had to be cut or was left
    // off, a portrait card for a landscape design.
    QStringList Warnings() const;
};

// True when `design` is drawn for landscape cards and a card of `cardMm` is
// portrait: the design fills only part of such a card.
bool LandscapeDesignOnPortraitCard(const design::CardDesign& design, QSizeF cardMm);
// The preflight's words for that, on a card of `cardMm`.
QString PortraitCardWarning(QSizeF cardMm);

// Which side of a card is painted: the design's elements, or its <back>.
enum class Face { Front, Back };

// How a card is painted on its page.
struct DesignPaint {
    // Draw the border of the design's cut rectangle (the six-card sheet,
    // or stock with outlines asked for).
    bool outline = false;
    // Draw QR codes marked optional (the run asks for a code on the front).
    bool frontQr = false;
    // The resolution pictures are prepared at when the device's is higher
    // (PDF, printers): a photo is scaled once to its box at this resolution.
    int pictureDpi = 300;
    // The side painted: Back paints the design's back (CardDesign::
    // backElements), unmirrored and in the card's own coordinates; a design
    // without a back paints nothing there.
    Face face = Face::Front;
    // The output's bleed in millimetres (0: none): elements marked
    // bleed="true" whose box touches an edge of the card are drawn on past
    // that edge by this much, and painting is clipped to the card grown by
    // it. The card rectangle given to Paint() stays the trimmed card.
    double bleedMm = 0;
};

// Paints cards of a design (design/CardDesign.h) showing a contact's
// SheetContent: every element in its box by the design's adapt rule, texts
// by their fit rule, empty texts closing their gaps, the layout mirrored
// for a name written right to left when the design asks for it.
//
// Painting works in the painter's current units, which must be millimetres
// on the page without rotation or shear (as PageComposer sets them up);
// texts are laid out in device pixels so that raster output is hinted as
// any text on the screen is, and PDF output stays text.
//
// A renderer belongs to one thread at a time; it keeps the last photo it
// scaled and the last QR code it encoded, so a page of one contact pays
// for each once.
class DesignRenderer {
public:
    explicit DesignRenderer(std::shared_ptr<const design::CardDesign> design);
    ~DesignRenderer();
    DesignRenderer(const DesignRenderer&) = delete;
    DesignRenderer& operator=(const DesignRenderer&) = delete;

    const design::CardDesign& Design() const { return *m_design; }
    std::shared_ptr<const design::CardDesign> SharedDesign() const { return m_design; }

    // Paints the card showing `content` into `cardMm` (painter units).
    // Nothing is painted outside it, or outside it grown by how.bleedMm when
    // a bleed is asked for: a text whose box reaches past the card's safe
    // area (a design on a card smaller than it was drawn for) is left off,
    // and Check says so. The painter's state is left as it was.
    void Paint(QPainter& painter, const QRectF& cardMm, const card::SheetContent& content, const DesignPaint& how);

    // Lays `content` out on a card of `cardMm` at `dpi` exactly as painting
    // there with `how` does, and tells what became of each text.
    DesignCheck Check(const card::SheetContent& content, QSizeF cardMm, int dpi, const DesignPaint& how = {});

    // The card as an image of `cardMm` at `dpi`, white where the design
    // paints nothing.
    QImage RenderCard(const card::SheetContent& content, QSizeF cardMm, int dpi, const DesignPaint& how);

    // How many lines of the address the design's texts show (address1 to
    // addressN): place its cards for that many (batch::PlaceContactForDesign)
    // so that the lines it has no room for are joined by the address's rule.
    // 0 when it shows none.
    int AddressLines() const;
    // Where `element`'s box lies on a card of `cardMm` (millimetres from
    // its top-left corner) for `content`: the adapt rule, a mirrored layout
    // and closed gaps applied. Nothing when the element does not show.
    // `face` says which side's elements the element is among.
    std::optional<QRectF> ElementRect(const design::Element& element, const card::SheetContent& content,
                                      QSizeF cardMm, Face face = Face::Front) const;

private:
    class Impl;
    std::shared_ptr<const design::CardDesign> m_design;
    std::unique_ptr<Impl> m_impl;
};

// The text `content` holds for the design field `field`; empty when none.
QString FieldText(const card::SheetContent& content, const QString& field);

}  // namespace page
