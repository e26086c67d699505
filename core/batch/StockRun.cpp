#include "batch/StockRun.h"

#include "batch/BatchEntries.h"

#include "batch/CardFields.h"
#include "batch/CardVCard.h"
#include "output/OutputNames.h"
#include "batch/Placement.h"
#include "batch/Preflight.h"
#include "output/OutputPath.h"
#include "output/SheetWriter.h"
#include "contacts/ContactSource.h"
#include "page/PageComposer.h"
#include "page/QrCode.h"
#include "paths/AtomicFile.h"
#include "paths/PathHelpers.h"
#include "report/ErrorReport.h"
#include "report/VisibleText.h"
#include "vcard/VCardReader.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace batch {
namespace {

// `picture` drawn on white, without an alpha channel.
QImage OnWhite(const QImage& picture)
{
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.setDotsPerMeterX(picture.dotsPerMeterX());
    flat.setDotsPerMeterY(picture.dotsPerMeterY());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    return flat;
}

// Raster pages of a mixed run are numbered with at least this many digits,
// so that they sort in order whatever their count (unknown until the end).
constexpr int kPageNumberDigits = 4;

// An entry whose cards are not all written yet.
struct PendingEntry {
    EntryResult result;
    int cards = 0;  // contacts placed on pages
    int cardsUnwritten = 0;
    int read = 0;  // contacts read, placed or left out by the filter
    bool placed = false;  // every contact of the file is on a page
};

// One card position of the page being filled.
struct Slot {
    std::shared_ptr<const card::SheetContent> content;
    std::shared_ptr<const card::CardLayout> layout;  // made ahead, see CardJob
    QByteArray backCode;  // the QR code's text on the card's back
    PendingEntry* owner = nullptr;
};

// Pages handed to the workers ahead of the one the run's thread writes next,
// per worker thread: enough to keep every worker busy while that thread
// reads, places and paints, few enough that memory does not grow with the
// run (each page in flight holds its cards' photos and, for pictures, its
// encoded files).
constexpr int kPagesAheadPerJob = 2;

struct PageJob;

// One contact chosen for a card, from its reading to its place on a page.
// The fields from `content` on are made by PreparePage on a worker; the
// rest belongs to the run's thread.
struct CardJob {
    std::shared_ptr<PendingEntry> entry;
    int contact = 0;       // 1-based position in its file
    qsizetype index = 0;   // 0-based position in its file,
    qsizetype count = 0;   //   of this many contacts
    int selected = 0;      // contacts chosen in the run so far, this one included
    QString sheetPath;     // the entry's own output path
    contacts::ContactReading reading;

    std::shared_ptr<card::SheetContent> content;  // photo decoded
    QString photoError;    // reported under PhotoLine
    QStringList warnings;  // things to check on the card (WarningAt)
    QByteArray backCode;   // empty when too long for a QR code, or no backs
    bool codeTooLong = false;
    std::shared_ptr<const card::CardLayout> layout;  // classic cards: painted from it
    std::exception_ptr failure;  // what stopped the preparation (exhaustion)
};

// One page as its cards are read: which card each position shows, and once
// a worker is through with it, its cards prepared and, for a picture
// format, its files encoded.
struct PageJob {
    std::vector<std::unique_ptr<CardJob>> cards;  // in reading order
    std::vector<CardJob*> positions;                // the card at each position, or nullptr
    bool submitted = false;                       // handed to the workers (the run's thread only)
    bool done = false;                            // guarded by the pool's mutex
    // Picture formats: each side encoded, or why not.
    output::EncodedPage front;
    output::EncodedPage back;
    int codesFailed = 0;  // back cards left without their QR code
};

// Worker threads that prepare submitted pages in submission order, each
// with its own composer (and so its own renderer and buffers).
class PagePool {
public:
    using Work = std::function<void(PageJob&, page::PageComposer&)>;

    PagePool(int threads, const page::Stock& stock, const page::PageStyle& style, int renderDpi, Work work)
        : m_work(std::move(work))
    {
        m_threads.reserve(threads);
        // Each thread keeps its own copy of the style: the caller's may be a
        // temporary that is gone before a thread starts.
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this, &stock, style, renderDpi] { Run(stock, style, renderDpi); });
    }

    ~PagePool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_workAvailable.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    PagePool(const PagePool&) = delete;
    PagePool& operator=(const PagePool&) = delete;

    void Submit(std::shared_ptr<PageJob> page)
    {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(page));
        }
        m_workAvailable.notify_one();
    }

    bool IsDone(const PageJob& page)
    {
        std::lock_guard lock(m_mutex);
        return page.done;
    }

    void WaitFor(const PageJob& page)
    {
        std::unique_lock lock(m_mutex);
        m_pageDone.wait(lock, [&] { return page.done; });
    }

private:
    void Run(const page::Stock& stock, const page::PageStyle& style, int renderDpi)
    {
        page::PageComposer composer(stock, style, renderDpi);
        for (;;) {
            std::shared_ptr<PageJob> page;
            {
                std::unique_lock lock(m_mutex);
                m_workAvailable.wait(lock, [&] { return m_stopping || !m_tasks.empty(); });
                if (m_stopping)
                    return;
                page = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            m_work(*page, composer);
            // The run's thread holds the page until it is done and lets it
            // go last: what it painted from the page (lines drawn, in that
            // thread's fonts) is freed on that thread.
            PageJob& job = *page;
            page.reset();
            {
                std::lock_guard lock(m_mutex);
                job.done = true;
            }
            m_pageDone.notify_all();
        }
    }

    Work m_work;
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_pageDone;
    std::deque<std::shared_ptr<PageJob>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// A page's outline entry: the names on its cards, each once, in card order.
QString PageTitle(const std::vector<const card::SheetContent*>& cards)
{
    QStringList names;
    for (const card::SheetContent* card : cards) {
        const QString name = card ? report::WithoutControls(card->name.trimmed()) : QString();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names.join(QStringLiteral(", "));
}

using output::InFolder;

// The look of a run's pages: its page style, with the design's own backs
// when the run asks for them.
page::PageStyle PageStyleOf(const BatchOptions& options)
{
    page::PageStyle style = options.pageStyle;
    style.designBacks = options.back == BackSide::Design;
    return style;
}

class StockPages {
public:
    StockPages(const RunContext& run, BatchSummary& summary)
        : m_run(run), m_options(run.options), m_summary(summary),
          m_stock(run.options.stock ? *run.options.stock : page::DefaultStock()),
          m_printer(run.options.printer),
          m_pdf(run.options.format == output::SheetFormat::Pdf || m_printer),
          m_mixed(run.options.fill == Fill::Mixed),
          m_gathered(m_pdf && !m_mixed && (run.options.document != Document::Contact || m_printer)),
          m_perFile(m_gathered && !m_printer && run.options.document == Document::File),
          m_backs(run.options.back != BackSide::None),
          m_dpi(std::max(1, run.options.dpi)),
          m_renderDpi(m_pdf ? std::max(page::kVectorRenderDpi, m_dpi) : m_dpi),
          m_composer(m_stock, PageStyleOf(run.options), m_renderDpi),
          m_suffix(output::FormatSuffix(run.options.format)),
          m_names(m_suffix),
          m_slots(m_stock.CardCount())
    {
        m_logoBox = LogoBoxPixels(m_renderDpi);
        if (!m_pdf)
            m_pictures.emplace(m_options.format, m_dpi, m_stock.PageSizeMm(), m_options.calibration);
        const QString firstSource = NamingPath(m_options, m_options.files.value(0));
        m_base = MixedBaseName(m_options.outputName, firstSource);
        m_folder = m_options.destination.IsBesideSource() ? paths::GetParentFolder(firstSource)
                                                          : m_options.destination.folder;
        m_position = std::clamp(m_options.startPosition, 1, m_stock.CardCount()) - 1;
        m_planPosition = m_position;
        const int jobs = std::clamp(m_options.jobs, 1, kMaxJobs);
        m_pagesAhead = kPagesAheadPerJob * jobs;
        if (jobs > 1) {
            // PDF pages are painted on this thread; the workers lay the
            // cards' lines out for them (for a printer, at its resolution).
            if (m_pdf)
                m_shapeDpi = m_printer ? m_printer->logicalDpiY() : output::kPdfResolution;
            m_pool.emplace(jobs, m_stock, PageStyleOf(m_options), m_renderDpi,
                           [this](PageJob& page, page::PageComposer& composer) { PreparePage(page, composer); });
        }
        m_writeLine = m_options.destination.IsBesideSource() ? kWriteBesideSourceLine : kWriteToFolderLine;
    }

    void Run()
    {
        const QStringList& files = m_options.files;
        const int count = static_cast<int>(files.size());
        for (int i = 0; i < count && !m_summary.cancelled; ++i) {
            if (m_run.stopping()) {
                m_summary.cancelled = true;
                break;
            }
            ReadFile(files[i], i, count);
        }
        if (m_planned)
            Submit(std::move(m_planned));
        while (Advance(true)) {
        }
        if (m_gathered)
            FinishDocument();
        if (m_mixed) {
            if (HasCards())
                EmitPage(m_lastEntry, m_lastContact, QString());
            if (m_pdf)
                FinishDocument();
            else
                WarnOfEarlierPages();
        }
        FinishEntries(true);
    }

private:
    bool HasCards() const
    {
        return std::any_of(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.owner != nullptr; });
    }

    void Raise(PendingEntry& entry, int contact, const char* prefix, const QString& description, int line)
    {
        ++entry.result.errors;
        m_run.observer.ErrorReportAt(entry.result.source, contact, QString::fromLatin1(prefix), description, line);
    }

    // How the run goes with several jobs: this thread reads the contacts and
    // plans their pages (which card goes where is known as soon as a card is
    // read); each page, once planned, goes to a worker, which prepares its
    // cards (fields, photo, warnings, QR code, layout) and, for a picture
    // format, renders and encodes the page. Everything the observer hears and
    // every name claimed comes from this thread's steps, taken in reading
    // order once the page they wait for is prepared, exactly as with one job
    // (which prepares each page on this thread as it is planned).

    // One thing to do on this thread, in reading order: the start of an
    // entry, a card, the end of an entry.
    struct Step {
        std::shared_ptr<PageJob> page;  // prepared before the step is taken; none: at once
        std::function<void()> run;
    };

    void ReadFile(const QString& path, int index, int count)
    {
        auto entry = std::make_shared<PendingEntry>();
        entry->result.source = path;
        const QString sheetPath = output::OutputPathFor(NamingPath(m_options, path), m_options.destination, m_options.format);
        m_steps.push_back({nullptr, [this, entry, path, index, count, sheetPath] {
                               m_entries.push_back(entry);
                               m_run.enterFile(path);
                               m_run.observer.Progress(double(index + 1) / count * 100.0,
                                                       QString::fromLatin1(kProcessingText) + paths::GetFileName(path));
                               m_fileDocument = sheetPath;
                               m_fileTitle = output::OutputBaseName(NamingPath(m_options, path));
                           }});
        while (Advance(false)) {
        }
        // Contacts are planned as they are read: a file of many contacts
        // never sits in memory whole.
        int placed = 0;
        const std::optional<report::Error> fileError = ReadEntry(
            m_options, path, [&](contacts::ContactReading&& reading, qsizetype contactIndex, qsizetype contactCount) {
                if (placed > 0 && m_run.stopping()) {
                    m_summary.cancelled = true;
                    return false;
                }
                ++entry->read;
                if (!m_options.filter.Accepts(++m_summary.contactsRead, reading.contact))
                    return true;
                if (LacksRequiredField(reading.contact)) {
                    // Said in its turn, after the cards read before it.
                    const int number = static_cast<int>(contactIndex + 1);
                    m_steps.push_back({nullptr, [this, path, number, note = RequiredFieldNote()] {
                                           m_run.observer.WarningAt(path, number, note);
                                       }});
                    while (Advance(false)) {
                    }
                    return true;
                }
                ++m_summary.contactsSelected;
                ++placed;
                auto card = std::make_unique<CardJob>();
                card->entry = entry;
                card->contact = static_cast<int>(contactIndex + 1);
                card->index = contactIndex;
                card->count = contactCount;
                card->selected = static_cast<int>(m_summary.contactsSelected);
                card->sheetPath = sheetPath;
                card->reading = std::move(reading);
                Plan(std::move(card));
                return true;
            });
        std::optional<QString> error;
        if (fileError)
            error = fileError->Description();
        else if (entry->read == 0 && !m_summary.cancelled)
            error = contacts::NoContactsText(path);
        m_steps.push_back({nullptr, [this, entry, error] {
                               if (error)
                                   Raise(*entry, 0, kBatchPrefix, *error, kReadLine);
                               if (m_perFile) {
                                   // The file's document is complete with its last contact.
                                   FinishDocument();
                                   m_documentFailed = false;
                               }
                               entry->placed = true;
                               FinishEntries(false);
                           }});
        while (Advance(false)) {
        }
    }

    // Puts a card read on the page being planned (mixed), or on a page of
    // its own (same), as PlaceCard will place it; a page complete goes to
    // the workers.
    void Plan(std::unique_ptr<CardJob> card)
    {
        if (!m_planned) {
            m_planned = std::make_shared<PageJob>();
            m_planned->positions.assign(m_slots.size(), nullptr);
        }
        CardJob* job = card.get();
        m_planned->cards.push_back(std::move(card));
        // With one job the card is prepared at once and placed at once, as
        // it is read; a picture is rendered when its page is written.
        if (!m_pool)
            PrepareCard(*job, m_composer);
        m_steps.push_back({m_pool ? m_planned : nullptr, [this, job, page = m_planned] { PlaceCard(*job, page); }});
        const int cards = m_stock.CardCount();
        bool complete = true;
        if (m_mixed) {
            m_planned->positions[m_planPosition] = job;
            complete = ++m_planPosition == cards;
        } else {
            for (int i = m_planPosition; i < cards; ++i)
                m_planned->positions[i] = job;
        }
        if (complete) {
            m_planPosition = 0;
            Submit(std::move(m_planned));
        }
        while (Advance(false)) {
        }
    }

    // Hands `page` to the workers, if any; then takes the steps that are
    // ready, waiting while the workers hold as many pages as they may.
    void Submit(std::shared_ptr<PageJob> page)
    {
        page->submitted = true;
        ++m_pagesInFlight;
        if (m_pool)
            m_pool->Submit(std::move(page));
        while (m_pagesInFlight >= m_pagesAhead && Advance(true)) {
        }
        while (Advance(false)) {
        }
    }

    // Takes the next step when its page is prepared (waiting for it with
    // `wait`). False when there is none to take yet.
    bool Advance(bool wait)
    {
        if (m_steps.empty())
            return false;
        Step& next = m_steps.front();
        if (next.page) {
            if (!next.page->submitted)
                return false;
            if (m_pool) {
                if (!wait && !m_pool->IsDone(*next.page))
                    return false;
                m_pool->WaitFor(*next.page);
            }
        }
        const Step step = std::move(next);
        m_steps.pop_front();
        step.run();
        return true;
    }

    // Prepares a page's cards and, for a picture format, renders and encodes
    // it. Runs on a worker (or with one job on the run's thread) with that
    // thread's composer; touches nothing but `page` and its cards.
    void PreparePage(PageJob& page, page::PageComposer& composer) const
    {
        for (const std::unique_ptr<CardJob>& card : page.cards)
            PrepareCard(*card, composer);
        if (!m_pdf)
            RenderPicture(page, composer);
    }

    // Renders and encodes the picture of a page whose cards are prepared.
    void RenderPicture(PageJob& page, page::PageComposer& composer) const
    {
        std::vector<const card::SheetContent*> cards(page.positions.size(), nullptr);
        std::vector<const card::CardLayout*> layouts(page.positions.size(), nullptr);
        std::vector<const QByteArray*> codes(page.positions.size(), nullptr);
        for (size_t i = 0; i < page.positions.size(); ++i) {
            const CardJob* card = page.positions[i];
            if (!card || !card->content)
                continue;
            cards[i] = card->content.get();
            layouts[i] = card->layout.get();
            if (m_backs)
                codes[i] = &card->backCode;
        }
        page.front = m_pictures->Render([&](QPainter& painter) {
            composer.PaintPage(painter, cards, layouts);
            // A folded label carries its back on its other half.
            if (m_backs && composer.BacksOnFrontPage())
                page.codesFailed = composer.PaintBackPage(painter, codes, cards);
        });
        if (!m_backs || composer.BacksOnFrontPage() || !page.front.failure.isEmpty() || page.front.tooLarge)
            return;
        page.back = m_pictures->Render(
            [&](QPainter& painter) { page.codesFailed = composer.PaintBackPage(painter, codes, cards); });
    }

    // The expensive part of placing a contact, made from the contact alone.
    void PrepareCard(CardJob& card, page::PageComposer& composer) const
    {
        try {
            const contacts::Contact& contact = card.reading.contact;
            // The front and the QR code on the back are made from one choice
            // of the card's fields.
            const CardFields fields = CardFieldsOf(contact);
            const page::DesignRenderer* design = composer.CardDesignRenderer();
            const bool designed = design != nullptr;
            auto content = std::make_shared<card::SheetContent>(
                designed ? PlaceFieldsForDesign(contact, fields, design->AddressLines()) : PlaceFields(fields));
            if (designed) {
                if (m_options.pageStyle.frontQr)
                    content->code = CardVCard(fields);
            }
            try {
                QString error;
                content->photo = DecodePhoto(contact.Photo(), contact.PhotoExtension(), m_logoBox, &error,
                                             content->name);
                card.photoError = error;
                // Nothing on a print shop's page is transparent: a photo's
                // alpha is flattened on the card's white, so that no
                // conversion rasterises what lies under it.
                if (composer.PageStock().printShop && content->photo.hasAlphaChannel())
                    content->photo = OnWhite(content->photo);
            } catch (...) {
                card.photoError = report::DescribeCurrentException();
            }
            QStringList placementWarnings = PlacementWarnings(fields, !contact.Photo().isEmpty());
            if (designed && !contact.Logo().isEmpty()) {
                // A logo that does not decode leaves its place to the
                // design's own picture, and says so.
                QString error;
                content->logo = DecodeLogo(contact.Logo(), m_logoBox, &error);
                if (!error.isEmpty())
                    placementWarnings.append(error);
            }
            if (designed)
                placementWarnings += composer.CheckDesignCard(*content, m_renderDpi).Warnings();
            card.warnings = NamedMissingCharacterWarnings(*content, placementWarnings);
            if (m_backs) {
                card.backCode = CardVCard(fields);
                // Checked here, where the contact is known: the page is
                // painted once another contact, perhaps of another file,
                // completes it.
                if (!card.backCode.isEmpty() && !page::EncodeQr(card.backCode)) {
                    card.codeTooLong = true;
                    card.backCode.clear();
                }
            }
            card.layout = composer.LayOutCard(*content, m_shapeDpi);
            card.content = std::move(content);
        } catch (...) {
            card.failure = std::current_exception();
        }
    }

    // True when the design needs a field (CardDesign::requiredField) that
    // `contact` leaves empty, and the contact was not chosen by its
    // position: such a contact gets no card.
    bool LacksRequiredField(const contacts::Contact& contact) const
    {
        const auto& design = m_options.pageStyle.design;
        if (!design || design->requiredField.isEmpty() || m_options.filter.HasPositions())
            return false;
        return page::FieldText(batch::PlaceContactForDesign(contact), design->requiredField).isEmpty();
    }

    QString RequiredFieldNote() const
    {
        const design::CardDesign& design = *m_options.pageStyle.design;
        const QString what = design.requiredField.startsWith(QLatin1String("address"))
                                     || design.requiredField.startsWith(QLatin1String("postal"))
            ? QStringLiteral("postal address")
            : QStringLiteral("value for \"%1\"").arg(design.requiredField);
        return QStringLiteral("Left out: the contact has no %1, and the design \"%2\" needs one (choose it with "
                              "--select to make its card all the same).")
            .arg(what, design.title);
    }

    // The file of the page of its own of contact `index` (0-based) of the
    // `count` in the entry `path`, whose own output path is `sheetPath`,
    // the `selected`th contact chosen in the run.
    QString ContactOutput(const QString& sheetPath, const QString& path, const contacts::Contact& contact,
                          qsizetype index, qsizetype count, int selected)
    {
        if (!m_options.namePattern.isEmpty())
            return m_names.ClaimPattern(sheetPath, m_options.namePattern,
                                        NameFieldsOf(contact, NamingPath(m_options, path), index, selected));
        return m_names.Claim(sheetPath, static_cast<int>(index), static_cast<int>(count));
    }

    // Puts one prepared card on the page being filled (mixed), or on a page
    // of its own (same), written to its own output.
    void PlaceCard(CardJob& card, const std::shared_ptr<PageJob>& page)
    {
        PendingEntry& entry = *card.entry;
        const contacts::ContactReading& read = card.reading;
        const int contact = card.contact;
        // None for a page of a document of several.
        const QString output = m_mixed || m_gathered
            ? QString()
            : ContactOutput(card.sheetPath, entry.result.source, read.contact, card.index, card.count, card.selected);
        for (const report::Error& error : read.errors)
            Raise(entry, contact, kBatchPrefix, error.Description(), kReadLine);
        if (card.failure)
            std::rethrow_exception(card.failure);
        if (!card.photoError.isEmpty())
            Raise(entry, contact, kBatchPrefix, card.photoError, PhotoLine(read.contact.PhotoExtension()));
        m_run.observer.SheetStarted(entry.result.source, *card.content);
        for (const QString& warning : card.warnings)
            m_run.observer.WarningAt(entry.result.source, contact, warning);
        if (card.codeTooLong)
            Raise(entry, contact, kWritePrefix,
                  QStringLiteral("The back of this contact's cards is left without a QR code: the contact is too "
                                 "long for one."),
                  m_writeLine);
        m_page = page;
        m_lastEntry = &entry;
        m_lastContact = contact;
        ++entry.cards;
        const auto fill = [&](Slot& slot) {
            slot.content = card.content;
            slot.layout = card.layout;
            slot.backCode = card.backCode;
            slot.owner = &entry;
            ++entry.cardsUnwritten;
        };
        if (m_mixed) {
            fill(m_slots[m_position]);
            if (++m_position == m_stock.CardCount())
                EmitPage(&entry, contact, QString());
            return;
        }
        for (int i = m_position; i < m_stock.CardCount(); ++i)
            fill(m_slots[i]);
        EmitPage(&entry, contact, output);
    }
    // Writes the page being filled and empties it. `output` is the file of
    // a page of its own (fill same); empty for the next page of a mixed run.
    void EmitPage(PendingEntry* reportTo, int contact, const QString& output)
    {
        std::vector<const card::SheetContent*> cards(m_slots.size(), nullptr);
        std::vector<const card::CardLayout*> layouts(m_slots.size(), nullptr);
        std::vector<const QByteArray*> codes(m_slots.size(), nullptr);
        for (size_t i = 0; i < m_slots.size(); ++i) {
            cards[i] = m_slots[i].content.get();
            layouts[i] = m_slots[i].layout.get();
            if (m_backs && m_slots[i].owner)
                codes[i] = &m_slots[i].backCode;
        }
        int codesFailed = 0;

        QString written;
        QString error;
        try {
            // A folded label carries its back on its other half: no back page.
            const bool backPage = m_backs && !m_composer.BacksOnFrontPage();
            const auto front = [&](QPainter& painter) {
                m_composer.PaintPage(painter, cards, layouts);
                if (m_backs && !backPage)
                    codesFailed = m_composer.PaintBackPage(painter, codes, cards);
            };
            const auto back = [&](QPainter& painter) {
                codesFailed = m_composer.PaintBackPage(painter, codes, cards);
            };
            if (m_pdf && (m_mixed || m_gathered)) {
                if (!m_document && !m_documentFailed)
                    OpenDocument(&error);
                if (m_document) {
                    const QString title = PageTitle(cards);
                    if (m_document->AddPage(front, title, &error)) {
                        if (backPage)
                            m_document->AddPage(back, title.isEmpty() ? title : title + QStringLiteral(" (back)"),
                                                &error);
                        written = m_documentPath;
                    } else {
                        // Said once: the pages after it have nowhere to go.
                        m_document->Discard();
                        m_document.reset();
                        m_documentFailed = true;
                    }
                }
            } else if (m_pdf) {
                output::PdfSink document;
                const QString title = m_slots.back().content ? m_slots.back().content->name.trimmed() : QString();
                if (document.Open(output, m_stock.PageSize(), title, m_options.calibration, &error)
                    && document.AddPage(front, QString(), &error)
                    && (!backPage || document.AddPage(back, QString(), &error))) {
                    const int pages = document.Pages();
                    if (document.Finish(&error)) {
                        written = output;
                        m_summary.sheets += pages;
                    }
                }
            } else {
                // Rendered and encoded by PreparePage; written here, where
                // the names are claimed in order.
                PageJob& page = *m_page;
                if (!m_pool)
                    RenderPicture(page, m_composer);
                const QString path = m_mixed ? RasterPath(++m_pageNumber) : output;
                if (m_pictures->Write(page.front, path, &error)) {
                    written = path;
                    ++m_summary.sheets;
                }
                if (m_backs && m_composer.BacksOnFrontPage() && page.front.failure.isEmpty())
                    codesFailed = page.codesFailed;
                if (m_backs && !m_composer.BacksOnFrontPage() && !written.isEmpty()) {
                    // Claimed like every name of the run: "a-back.png" may
                    // be the sheet of a source named a-back.vcf.
                    const QString backPath =
                        m_mixed ? RasterPath(++m_pageNumber) : m_names.Claim(BackPath(output), 0, 1);
                    if (page.back.failure.isEmpty())
                        codesFailed = page.codesFailed;
                    if (m_pictures->Write(page.back, backPath, &error))
                        ++m_summary.sheets;
                }
            }
        } catch (...) {
            error = report::DescribeCurrentException();
        }
        if (!error.isEmpty() && reportTo)
            Raise(*reportTo, contact, kWritePrefix, error, m_writeLine);
        // Codes too long were left out when their contacts were placed;
        // this is for whatever else keeps a code from its card.
        if (codesFailed > 0 && reportTo)
            Raise(*reportTo, contact, kWritePrefix,
                  QStringLiteral("%1 card back(s) left without a QR code: the contact is too long for one.")
                      .arg(codesFailed),
                  m_writeLine);

        for (Slot& slot : m_slots) {
            if (!slot.owner)
                continue;
            if (!written.isEmpty() && !slot.owner->result.outputs.contains(written))
                slot.owner->result.outputs.append(written);
            --slot.owner->cardsUnwritten;
            slot = {};
        }
        // Only the first page starts part-way.
        m_position = 0;
        m_page.reset();
        --m_pagesInFlight;
        // A document that can no longer be written is stopped at once, not
        // painted to its end.
        if (m_document && m_document->WriteFailed())
            FinishDocument();
        FinishEntries(false);
    }

    // Writes a page side that PreparePage encoded into `bytes` (`null`: no
    // picture could be made; `failure`: what stopped it) to `path`.
    bool WriteEncoded(const QString& path, const QByteArray& bytes, bool null, const QString& failure,
                      QString* error) const
    {
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
        if (null)
            return output::WriteImage(QImage(), path, m_options.format, error);
        return paths::WriteFileReplacing(path, bytes, error);
    }

    // Starts the document the run's pages are gathered into: the printer's,
    // or a PDF under the run's (or the file's) name. Sets m_document, or
    // m_documentFailed and `*error`.
    void OpenDocument(QString* error)
    {
        if (m_printer) {
            m_documentPath = m_options.printerName;
            // The six-card sheet, smaller than any paper it is printed on,
            // is centred on it; a stock's page is its paper.
            const auto placement = m_stock.screenSheet ? output::PrinterSink::Placement::Centred
                                                       : output::PrinterSink::Placement::Corner;
            m_document = std::make_unique<output::PrinterSink>(*m_printer, m_stock.PageSizeMm(), placement,
                                                               m_options.calibration, m_documentPath);
            return;
        }
        m_documentPath = m_names.Claim(m_perFile ? m_fileDocument : InFolder(m_folder, m_base + m_suffix), 0, 1);
        auto pdf = std::make_unique<output::PdfSink>();
        if (!pdf->Open(m_documentPath, m_stock.PageSize(), m_perFile ? m_fileTitle : m_base, PdfCalibration(),
                       error)) {
            m_documentFailed = true;
            return;
        }
        SetPrintShopBoxes(*pdf);
        m_document = std::move(pdf);
    }

    // A print shop cuts its pages itself: no printer's correction moves
    // them off their boxes.
    output::Calibration PdfCalibration() const
    {
        return m_stock.printShop ? output::Calibration() : m_options.calibration;
    }

    // A print shop's page marks where the card is cut (TrimBox) and how far
    // it is printed (BleedBox).
    void SetPrintShopBoxes(output::PdfSink& pdf) const
    {
        if (!m_stock.printShop)
            return;
        const QRectF card = m_stock.CardRect(0);
        const double b = m_stock.bleed;
        pdf.SetPageBoxes(card, card.adjusted(-b, -b, b, b));
    }

    // The path of page `page` of a mixed raster run, as the run's names are
    // claimed.
    QString RasterPath(int page)
    {
        return m_names.Claim(NumberedPath(page), 0, 1);
    }

    QString NumberedPath(int page) const
    {
        // Joined, not filled in: a "%1" in the base name stays as written.
        return InFolder(m_folder, m_base + QLatin1Char('-')
                                      + QStringLiteral("%1").arg(page, kPageNumberDigits, 10, QLatin1Char('0'))
                                      + m_suffix);
    }

    // The back page of a raster page of its own: "<name>-back<suffix>".
    QString BackPath(const QString& front) const
    {
        return front.chopped(m_suffix.size()) + QStringLiteral("-back") + m_suffix;
    }

    // Pages numbered past this run's last one are left from an earlier,
    // longer run of the same name; printing the folder would print them too.
    // They are not this run's to remove: it says so.
    void WarnOfEarlierPages()
    {
        if (m_pageNumber == 0)
            return;
        int last = m_pageNumber;
        while (paths::FileExists(NumberedPath(last + 1)))
            ++last;
        const int left = last - m_pageNumber;
        if (left == 0)
            return;
        const QString wrote = m_pageNumber == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(m_pageNumber);
        const QString text = left == 1
            ? QStringLiteral("this page is left from an earlier, longer run of the same name (this run wrote %1); "
                             "remove it before printing the folder")
                  .arg(wrote)
            : QStringLiteral("this page and %1 more up to %2 are left from an earlier, longer run of the same name "
                             "(this run wrote %3); remove them before printing the folder")
                  .arg(QString::number(left - 1), paths::GetFileName(NumberedPath(last)), wrote);
        m_run.observer.WarningAt(NumberedPath(m_pageNumber + 1), 0, text);
    }

    // Completes the mixed PDF, or finds it cannot be, reports that with its
    // path and writes nothing more into it.
    void FinishDocument()
    {
        if (!m_document)
            return;
        const std::unique_ptr<output::PageSink> document = std::move(m_document);
        const int pages = document->Pages();
        QString error;
        if (document->Finish(&error)) {
            m_summary.sheets += pages;
            return;
        }
        m_documentFailed = true;
        // The document was the only output of every entry with a card in
        // it: the entries already finished and counted converted failed
        // after all, and those not yet finished lose it.
        m_summary.converted -= m_convertedIntoDocument;
        m_summary.failed += m_convertedIntoDocument;
        m_convertedIntoDocument = 0;
        for (auto& entry : m_entries)
            entry->result.outputs.removeAll(m_documentPath);
        m_run.observer.ErrorReportAt(m_documentPath, 0, QString::fromLatin1(kWritePrefix), error, m_writeLine);
    }

    // Finishes the entries at the front whose cards are all written; with
    // `all`, every entry left.
    void FinishEntries(bool all)
    {
        while (!m_entries.empty()) {
            PendingEntry& entry = *m_entries.front();
            if (!all && (!entry.placed || entry.cardsUnwritten > 0))
                break;
            // A file whose contacts were all left out is no part of the count.
            const bool leftOut = entry.read > 0 && entry.cards == 0 && entry.result.errors == 0;
            if (!leftOut)
                ++m_summary.entries;
            // An entry whose cards went nowhere failed, error or not: its
            // only output could not be written.
            if (leftOut) {
            } else if (entry.result.errors == 0 && (entry.cards == 0 || !entry.result.outputs.isEmpty())) {
                ++m_summary.converted;
                if (m_document)
                    ++m_convertedIntoDocument;
            } else {
                ++m_summary.failed;
            }
            if (m_lastEntry == &entry)
                m_lastEntry = nullptr;
            m_run.observer.EntryFinished(entry.result);
            m_entries.pop_front();
        }
    }

    const RunContext& m_run;
    const BatchOptions& m_options;
    BatchSummary& m_summary;
    const page::Stock& m_stock;
    QPagedPaintDevice* const m_printer;  // pages go here instead of files
    const bool m_pdf;  // vector pages: a PDF or a printer
    const bool m_mixed;
    const bool m_gathered;  // fill same, the pages gathered into documents
    const bool m_perFile;   // ... one per source file
    const bool m_backs;  // each front page followed by its back page
    const int m_dpi;
    const int m_renderDpi;
    page::PageComposer m_composer;
    std::optional<output::RasterSink> m_pictures;  // picture formats
    const QString m_suffix;
    output::OutputNames m_names;
    QSize m_logoBox;
    QString m_base;
    QString m_folder;
    int m_writeLine = kWriteToFolderLine;

    std::vector<Slot> m_slots;
    int m_position = 0;
    std::deque<std::shared_ptr<PendingEntry>> m_entries;
    PendingEntry* m_lastEntry = nullptr;  // owner of the card placed last
    int m_lastContact = 0;

    // The document the pages are gathered into (a PDF or the printer's), while open.
    std::unique_ptr<output::PageSink> m_document;
    QString m_documentPath;  // the open PDF's, once claimed (the printer's name)
    QString m_fileDocument;  // per file: the next document's path, unclaimed
    QString m_fileTitle;     //   and its title
    bool m_documentFailed = false;
    int m_convertedIntoDocument = 0;  // entries counted converted on the open document
    int m_pageNumber = 0;

    // Planning (as contacts are read) and the steps not yet taken.
    std::shared_ptr<PageJob> m_planned;  // the page being planned
    int m_planPosition = 0;              // its next card position
    std::deque<Step> m_steps;
    std::shared_ptr<PageJob> m_page;     // the page of the card placed last
    int m_pagesInFlight = 0;             // planned, not yet written
    int m_pagesAhead = 1;
    int m_shapeDpi = 0;  // the workers lay lines out for PDF pages of this resolution; 0: not
    // Last: its workers are joined before anything they use goes.
    std::optional<PagePool> m_pool;
};

}  // namespace

bool UsesStockRun(const BatchOptions& options)
{
    return options.fill == Fill::Mixed || (options.stock && !options.stock->screenSheet) || options.pageStyle.design
        || options.printer
        || (options.format == output::SheetFormat::Pdf && options.document != Document::Contact)
        || options.startPosition > 1 || options.pageStyle.cropMarks || options.back != BackSide::None;
}

QString MixedBaseName(const QString& name, const QString& firstSource)
{
    if (!name.isEmpty())
        return name;
    return output::OutputBaseName(firstSource);
}

void RunStockPages(const RunContext& run, BatchSummary& summary)
{
    StockPages pages(run, summary);
    pages.Run();
}

}  // namespace batch
