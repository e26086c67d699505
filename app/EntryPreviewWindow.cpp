/*
 * Builds a standalone window that reads one list entry's contacts once, offers the chosen ones in
 * a combo box and redraws the sheet for whichever is picked. The constructor decides whether a
 * page composer exists, and CardOf, Render and AddNeighbourCards all branch on that. Render is
 * driven by the combo's index signal and starts from the file's problems each time. It then lays
 * out either a composed page or the fixed six-card sheet; a side-by-side page also holds this
 * entry's other contacts and, at their run positions, those of neighbouring entries, which are
 * re-read on each render.
 */
#include "EntryPreviewWindow.h"

#include "batch/CardFields.h"
#include "batch/CardVCard.h"
#include "batch/Placement.h"
#include "card/SheetRenderer.h"
#include "page/ContactPage.h"
#include "contacts/ContactSource.h"
#include "display/Units.h"
#include "paths/PathHelpers.h"
#include "vcard/VCardReader.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace app {
namespace {

// The preview shows the sheet at the size it is designed at.
constexpr int kDpi = display::kDefaultDpi;

}  // namespace

// A composer is made only for a stock that is not a screen sheet, a design, crop marks,
// side-by-side placement or a start position past the first card. Otherwise m_composer stays empty
// and every render uses the default six-card sheet.
EntryPreviewWindow::EntryPreviewWindow(const QString& path, QWidget* owner, const page::Stock* stock,
                                       const page::PageStyle& style, const std::optional<QList<int>>& chosen,
                                       const PreviewPlacement& placement,
                                       const contacts::SourceAccess& access)
    : QWidget(owner, Qt::Window), m_source(path), m_placement(placement)
{
    // Pages as the stock run makes them (the run's own rule); the plain
    // six-card sheet otherwise.
    if ((stock && !stock->screenSheet) || style.design || style.cropMarks || placement.mixed
        || placement.startPosition > 1)
        m_composer.emplace(stock ? *stock : page::DefaultStock(), style);
    setObjectName(QStringLiteral("PreviewWindow"));
    // The window frees itself when closed, so a caller holding its pointer must not use it after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Preview - %1").arg(paths::GetFileName(path)));

    auto* layout = new QVBoxLayout(this);
    m_contactChoice = new QComboBox(this);
    m_contactChoice->setObjectName(QStringLiteral("PreviewContact"));
    m_problemLabel = new QLabel(this);
    m_problemLabel->setObjectName(QStringLiteral("PreviewProblems"));
    m_problemLabel->setWordWrap(true);
    // Plain text, so file names or error texts that hold markup are shown as written.
    m_problemLabel->setTextFormat(Qt::PlainText);
    m_problemLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("PreviewSheet"));
    m_picture->setAlignment(Qt::AlignCenter);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_picture);
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_contactChoice);
    layout->addWidget(m_problemLabel);
    layout->addWidget(scroll, 1);

    const contacts::FileReading reading = contacts::ReadContacts(path, access);
    if (reading.fileError)
        m_fileProblems.append(reading.fileError->Description());
    else if (reading.contacts.isEmpty())
        m_fileProblems.append(contacts::NoContactsText(path));

    // m_contacts and m_numbers grow together, so a combo index is an index into both. With chosen
    // {0, 2} of three contacts, the combo offers "1: ..." and "3: ...", and m_numbers holds 0 and
    // 2.
    for (int i = 0; i < reading.contacts.size(); ++i) {
        if (chosen && !chosen->contains(i))
            continue;
        m_contacts.append(reading.contacts[i]);
        m_numbers.append(i);
        const QString name = batch::PlaceContact(reading.contacts[i].contact).name.trimmed();
        m_contactChoice->addItem(name.isEmpty() ? tr("Contact %1").arg(i + 1)
                                                : tr("%1: %2").arg(QString::number(i + 1), name));
    }
    if (m_contacts.isEmpty() && !reading.contacts.isEmpty())
        m_fileProblems.append(tr("No contact of this file is checked in the list."));
    m_contactChoice->setVisible(m_contacts.size() > 1);
    // Connected only after the items are added, so the first addItem's index change does not
    // render; Render(0) below draws the first sheet once.
    connect(m_contactChoice, &QComboBox::currentIndexChanged, this, &EntryPreviewWindow::Render);
    if (!m_contacts.isEmpty()) {
        Render(0);
    } else {
        m_problems = m_fileProblems;
        m_problemLabel->setText(m_problems.join(QLatin1Char('\n')));
    }

    // Escape and Ctrl+W close it, as the platform's "close" keys do; one
    // shortcut for all, so that a key in two lists is not ambiguous.
    QList<QKeySequence> closeKeys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Close)) {
        if (!closeKeys.contains(key))
            closeKeys.append(key);
    }
    auto* closeShortcut = new QShortcut(this);
    closeShortcut->setKeys(closeKeys);
    connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);

    // Room for the whole sheet where the screen allows.
    QSize wanted = (m_composer ? m_composer->PagePixels(kDpi) : card::SheetPixelSize(kDpi)) + QSize(64, 112);
    // A sheet of 1000x1400 becomes 1064x1512; on a 1920x1080 available area the cap is 1728x972,
    // which gives 1064x972.
    if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(wanted);
}

void EntryPreviewWindow::ShowContact(int index)
{
    // Out-of-range indices are ignored; a new index reaches Render through the combo's signal.
    if (index >= 0 && index < m_contacts.size())
        m_contactChoice->setCurrentIndex(index);
}

card::SheetContent EntryPreviewWindow::CardOf(int index, QStringList* problems)
{
    return CardOf(m_contacts[index].contact, problems);
}

void EntryPreviewWindow::AddNeighbourCards(int first, int count, std::vector<card::SheetContent>& contents,
                                           std::vector<const card::SheetContent*>& cards)
{
    // Positions count the run's cards: with first 14 and count 6, pageStart is 12 and the page
    // covers positions 12 to 17.
    const int pageStart = first - first % count;
    const int start = std::clamp(m_placement.startPosition, 1, count) - 1;
    // Each neighbour's contacts in run order, placed while on this page.
    const auto place = [&](const PreviewEntry& entry, int at) {
        // Each call reads the neighbour's source again. Only its chosen contacts take positions,
        // and only those on this page are turned into cards.
        const contacts::FileReading reading = contacts::ReadContacts(entry.path, entry.access);
        int placed = 0;
        for (int i = 0; i < reading.contacts.size(); ++i) {
            if (entry.chosen && !entry.chosen->contains(i))
                continue;
            const int position = at + placed++;
            if (position >= pageStart && position < pageStart + count) {
                contents.push_back(CardOf(reading.contacts[i].contact, nullptr));
                // Pointers into contents stay valid only because Render reserved room for a whole
                // page before any push_back.
                cards[position - pageStart] = &contents.back();
            }
        }
        return placed;
    };
    // Above: counted back from this entry's first card.
    int at = start;
    // Every entry above is read, even one wholly before the page, since each one's count moves the
    // position onward.
    for (const PreviewEntry& entry : m_placement.above)
        at += place(entry, at);
    // The entries below start right after this entry's last card, worked out from before and its
    // contact count rather than from the loop above.
    at = start + m_placement.before + static_cast<int>(m_contacts.size());
    for (const PreviewEntry& entry : m_placement.below) {
        if (at >= pageStart + count)
            break;
        at += place(entry, at);
    }
}

card::SheetContent EntryPreviewWindow::CardOf(const contacts::Contact& contact, QStringList* problems)
{
    // With a design, the text goes into its address lines and a logo is decoded. The photo is
    // always decoded, and the QR code is added only when the style asks for one on the front.
    // Neighbours pass no list, so their problems are not shown.
    const page::DesignRenderer* design = m_composer ? m_composer->CardDesignRenderer() : nullptr;
    card::SheetContent content =
        design ? batch::PlaceContactForDesign(contact, design->AddressLines()) : batch::PlaceContact(contact);
    QString photoError;
    content.photo = batch::DecodePhoto(contact.Photo(), contact.PhotoExtension(), batch::LogoBoxPixels(kDpi),
                                       &photoError);
    if (problems && !photoError.isEmpty())
        problems->append(photoError);
    if (design && !contact.Logo().isEmpty()) {
        QString logoError;
        content.logo = batch::DecodeLogo(contact.Logo(), batch::LogoBoxPixels(kDpi), &logoError);
        if (problems && !logoError.isEmpty())
            problems->append(logoError);
    }
    if (m_composer && m_composer->Style().frontQr)
        content.code = batch::CardVCard(batch::CardFieldsOf(contact));
    return content;
}

void EntryPreviewWindow::Render(int index)
{
    if (index < 0 || index >= m_contacts.size())
        return;
    m_current = index;
    // Starts again from the file's problems, so the errors of the contact shown before do not
    // stay.
    m_problems = m_fileProblems;
    for (const report::Error& error : m_contacts[index].errors)
        m_problems.append(error.Description());
    const card::SheetContent content = CardOf(index, &m_problems);
    if (m_composer) {
        const int cardCount = m_composer->PageStock().CardCount();
        // The start position is clamped to the stock: 0 becomes slot 0, and 9 on a six-card stock
        // becomes slot 5.
        const int start = std::clamp(m_placement.startPosition, 1, cardCount) - 1;
        std::vector<const card::SheetContent*> cards(cardCount, nullptr);
        std::vector<card::SheetContent> neighbours;  // the entry's other contacts on the page
        if (m_placement.mixed) {
            // The run's card sequence: the start position, the contacts
            // above, then this entry's in order.
            const int first = start + m_placement.before;
            // With startPosition 3, before 5 and six cards, first is 7, so contact 0 lands on page
            // 1 in slot 1, and contacts 0 to 4 share that page.
            const int page = (first + index) / cardCount;
            // Room for every card of the page without moving any.
            neighbours.reserve(m_contacts.size() + cardCount);
            for (int other = 0; other < m_contacts.size(); ++other) {
                const int at = first + other;
                if (at / cardCount == page) {
                    // The current contact reuses content; the others are built without collecting
                    // problems.
                    neighbours.push_back(other == index ? content : CardOf(other, nullptr));
                    cards[at % cardCount] = &neighbours.back();
                }
            }
            AddNeighbourCards(page * cardCount, cardCount, neighbours, cards);
        } else {
            // A page of its own; the run's first page starts at the start
            // position.
            const int from = m_placement.before == 0 && index == 0 ? start : 0;
            std::fill(cards.begin() + from, cards.end(), &content);
        }
        m_sheet = m_composer->RenderPage(cards, kDpi);
    } else {
        // The six-card sheet, as a converted sheet shows it.
        page::PageComposer composer(page::DefaultStock(), {}, kDpi);
        page::ContactPage sheet(composer);
        sheet.SetContent(content);
        // copy() gives m_sheet pixels of its own, apart from the local sheet that ends here.
        m_sheet = sheet.PageImage(0, kDpi).copy();
    }
    m_picture->setPixmap(QPixmap::fromImage(m_sheet));
    m_problemLabel->setText(m_problems.join(QLatin1Char('\n')));
    m_problemLabel->setVisible(!m_problems.isEmpty());
}

}  // namespace app
