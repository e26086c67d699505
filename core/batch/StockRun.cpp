#include "batch/StockRun.h"

#include "batch/CardFields.h"
#include "batch/CardVCard.h"
#include "batch/OutputNames.h"
#include "batch/Placement.h"
#include "batch/Preflight.h"
#include "card/OutputPath.h"
#include "card/PdfText.h"
#include "card/SheetWriter.h"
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
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace batch {
namespace {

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
    QByteArray backCode;  // the QR code's text on the card's back
    PendingEntry* owner = nullptr;
};

// A PDF document written page by page into a file that replaces its target
// only when complete.
class PdfDocument {
public:
    ~PdfDocument() { Discard(); }

    bool Open(const QString& path, const QPageSize& pageSize, const QString& title, QString* error)
    {
        Discard();
        m_file = std::make_unique<paths::AtomicFile>(path);
        if (!m_file->Open(error)) {
            m_file.reset();
            return false;
        }
        m_writer = std::make_unique<card::TextPdfWriter>(m_file.get());
        m_writer->setTitle(report::WithoutControls(title));
        m_writer->setCreator(card::CreatorName());
        m_writer->setResolution(card::kPdfResolution);
        m_writer->setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF()));
        m_pages = 0;
        m_titles.clear();
        return true;
    }

    // Pages go to `device` (a printer) instead of a file: one document,
    // ended (and so sent) by Commit. `label` names it in messages and
    // outputs.
    void OpenDevice(QPagedPaintDevice* device)
    {
        Discard();
        m_device = device;
        m_pages = 0;
        m_titles.clear();
    }

    bool IsOpen() const { return m_file != nullptr || m_device != nullptr; }
    int Pages() const { return m_pages; }
    // True once a write into the file has failed (a full disk): nothing
    // painted from then on can reach it.
    bool WriteFailed() const { return m_file && m_file->WriteFailed(); }

    // The painter for the next page, its origin at the page's top-left
    // corner; nullptr when the document cannot be started.
    // `title` is the page's entry in the document's outline (none when
    // empty).
    QPainter* NextPage(const QString& title = QString())
    {
        m_titles.append(title);
        QPagedPaintDevice* device = m_device ? m_device : m_writer.get();
        if (!m_painter) {
            m_painter = std::make_unique<QPainter>();
            if (!m_painter->begin(device))
                return nullptr;
        } else {
            device->newPage();
        }
        ++m_pages;
        return m_painter.get();
    }

    bool Commit(QString* error)
    {
        if (m_device) {
            const bool ended = !m_painter || !m_painter->isActive() || m_painter->end();
            m_painter.reset();
            m_device = nullptr;
            if (!ended && error)
                *error = QStringLiteral("The printer did not take the pages.");
            return ended;
        }
        if (m_painter && m_painter->isActive())
            m_painter->end();
        m_painter.reset();
        if (m_writer) {
            m_writer->SetPageTitles(m_titles);
            m_writer->Finish();
        }
        m_writer.reset();
        const bool ok = m_file->Commit(error);
        m_file.reset();
        return ok;
    }

    void Discard()
    {
        if (m_painter && m_painter->isActive())
            m_painter->end();
        m_painter.reset();
        m_writer.reset();
        if (m_file)
            m_file->Discard();
        m_file.reset();
        m_device = nullptr;
    }

private:
    std::unique_ptr<paths::AtomicFile> m_file;
    std::unique_ptr<card::TextPdfWriter> m_writer;
    QPagedPaintDevice* m_device = nullptr;  // a printer's, not owned
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
    QStringList m_titles;  // one per page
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

QString InFolder(const QString& folder, const QString& name)
{
    return paths::CollapseSlashes(folder + QLatin1Char('/') + name);
}

class StockPages {
public:
    StockPages(const StockRun& run, BatchSummary& summary)
        : m_run(run), m_options(run.options), m_summary(summary),
          m_stock(run.options.stock ? *run.options.stock : page::DefaultStock()),
          m_printer(run.options.printer),
          m_pdf(run.options.format == card::SheetFormat::Pdf || m_printer),
          m_mixed(run.options.fill == Fill::Mixed),
          m_gathered(m_pdf && !m_mixed && (run.options.document != Document::Contact || m_printer)),
          m_perFile(m_gathered && !m_printer && run.options.document == Document::File),
          m_backs(run.options.back == BackSide::QrCode),
          m_dpi(std::max(1, run.options.dpi)),
          m_renderDpi(m_pdf ? std::max(page::kVectorRenderDpi, m_dpi) : m_dpi),
          m_composer(m_stock, run.options.pageStyle, m_renderDpi),
          m_suffix(card::FormatSuffix(run.options.format)),
          m_names(m_suffix),
          m_slots(m_stock.CardCount())
    {
        m_logoBox = LogoBoxPixels(m_renderDpi);
        const QString firstSource = NamingPath(m_options, m_options.files.value(0));
        m_base = MixedBaseName(m_options.outputName, firstSource);
        m_folder = m_options.destination.IsBesideSource() ? paths::GetParentFolder(firstSource)
                                                          : m_options.destination.folder;
        m_position = std::clamp(m_options.startPosition, 1, m_stock.CardCount()) - 1;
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
            PlaceFile(files[i], i, count);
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

    void PlaceFile(const QString& path, int index, int count)
    {
        m_entries.push_back(std::make_unique<PendingEntry>());
        PendingEntry& entry = *m_entries.back();
        entry.result.source = path;
        m_run.enterFile(path);
        m_run.observer.Progress(double(index + 1) / count * 100.0,
                                QString::fromLatin1(kProcessingText) + paths::GetFileName(path));
        const QString sheetPath = card::OutputPathFor(NamingPath(m_options, path), m_options.destination, m_options.format);
        m_fileDocument = sheetPath;
        m_fileTitle = card::OutputBaseName(NamingPath(m_options, path));
        // Contacts are placed as they are read: a file of many contacts never
        // sits in memory whole.
        int placed = 0;
        const std::optional<report::Error> fileError = ReadEntry(
            m_options, path, [&](vcard::ContactReading&& reading, qsizetype contactIndex, qsizetype contactCount) {
                if (placed > 0 && m_run.stopping()) {
                    m_summary.cancelled = true;
                    return false;
                }
                ++entry.read;
                if (!m_options.filter.Accepts(++m_summary.contactsRead, reading.contact))
                    return true;
                ++m_summary.contactsSelected;
                ++placed;
                // None for a page of a document of several.
                const QString output = m_mixed || m_gathered
                    ? QString()
                    : ContactOutput(sheetPath, path, reading.contact, contactIndex, contactCount);
                PlaceContact(entry, static_cast<int>(contactIndex + 1), reading, output);
                return true;
            });
        if (fileError)
            Raise(entry, 0, kBatchPrefix, fileError->Description(), kReadLine);
        else if (entry.read == 0 && !m_summary.cancelled)
            Raise(entry, 0, kBatchPrefix, QStringLiteral("No vCard found in %1.").arg(path), kReadLine);
        if (m_perFile) {
            // The file's document is complete with its last contact.
            FinishDocument();
            m_documentFailed = false;
        }
        entry.placed = true;
        FinishEntries(false);
    }

    // The file of the page of its own of contact `index` (0-based) of the
    // `count` in the entry `path`, whose own output path is `sheetPath`.
    QString ContactOutput(const QString& sheetPath, const QString& path, const vcard::Contact& contact,
                          qsizetype index, qsizetype count)
    {
        if (!m_options.namePattern.isEmpty())
            return m_names.ClaimPattern(sheetPath, m_options.namePattern,
                                        NameFieldsOf(contact, NamingPath(m_options, path), index,
                                                     static_cast<int>(m_summary.contactsSelected)));
        return m_names.Claim(sheetPath, static_cast<int>(index), static_cast<int>(count));
    }

    // Puts one contact on the page being filled (mixed), or on a page of its
    // own written to `output` (same).
    void PlaceContact(PendingEntry& entry, int contact, const vcard::ContactReading& read, const QString& output)
    {
        for (const report::Error& error : read.errors)
            Raise(entry, contact, kBatchPrefix, error.Description(), kReadLine);
        // The front and the QR code on the back are made from one choice of
        // the card's fields.
        const CardFields fields = CardFieldsOf(read.contact);
        auto content = std::make_shared<card::SheetContent>(PlaceFields(fields));
        const bool designed = m_composer.CardDesignRenderer() != nullptr;
        if (designed) {
            content->fields = DesignFieldsOf(read.contact, fields);
            if (m_options.pageStyle.frontQr)
                content->code = CardVCard(fields);
        }
        const QString extension = read.contact.PhotoExtension();
        try {
            QString error;
            content->photo = DecodePhoto(read.contact.Photo(), extension, m_logoBox, &error, content->name);
            if (!error.isEmpty())
                Raise(entry, contact, kBatchPrefix, error, PhotoLine(extension));
        } catch (...) {
            Raise(entry, contact, kBatchPrefix, report::DescribeCurrentException(), PhotoLine(extension));
        }
        m_run.observer.SheetStarted(entry.result.source, *content);
        QStringList placementWarnings = PlacementWarnings(fields, !read.contact.Photo().isEmpty());
        if (designed)
            placementWarnings += m_composer.CardDesignRenderer()
                                     ->Check(*content, m_composer.DesignCardRect(0).size(), m_renderDpi)
                                     .Warnings();
        for (const QString& warning : NamedMissingCharacterWarnings(*content, placementWarnings))
            m_run.observer.WarningAt(entry.result.source, contact, warning);
        QByteArray code = m_backs ? CardVCard(fields) : QByteArray();
        // Checked here, where the contact is known: the page is painted
        // once another contact, perhaps of another file, completes it.
        if (!code.isEmpty() && !page::EncodeQr(code)) {
            Raise(entry, contact, kWritePrefix,
                  QStringLiteral("The back of this contact's cards is left without a QR code: the contact is too "
                                 "long for one."),
                  m_writeLine);
            code.clear();
        }
        m_lastEntry = &entry;
        m_lastContact = contact;
        ++entry.cards;
        if (m_mixed) {
            Slot& slot = m_slots[m_position];
            slot.content = std::move(content);
            slot.backCode = code;
            slot.owner = &entry;
            ++entry.cardsUnwritten;
            if (++m_position == m_stock.CardCount())
                EmitPage(&entry, contact, QString());
            return;
        }
        for (int i = m_position; i < m_stock.CardCount(); ++i) {
            m_slots[i].content = content;
            m_slots[i].backCode = code;
            m_slots[i].owner = &entry;
            ++entry.cardsUnwritten;
        }
        EmitPage(&entry, contact, output);
    }

    // Writes the page being filled and empties it. `output` is the file of
    // a page of its own (fill same); empty for the next page of a mixed run.
    void EmitPage(PendingEntry* reportTo, int contact, const QString& output)
    {
        std::vector<const card::SheetContent*> cards(m_slots.size(), nullptr);
        std::vector<const QByteArray*> codes(m_slots.size(), nullptr);
        for (size_t i = 0; i < m_slots.size(); ++i) {
            cards[i] = m_slots[i].content.get();
            if (m_backs && m_slots[i].owner)
                codes[i] = &m_slots[i].backCode;
        }
        int codesFailed = 0;

        QString written;
        QString error;
        try {
            if (m_pdf && (m_mixed || m_gathered)) {
                if (!m_document.IsOpen() && !m_documentFailed) {
                    if (m_printer) {
                        m_documentPath = m_options.printerName;
                        m_document.OpenDevice(m_printer);
                    } else {
                        m_documentPath = m_names.Claim(
                            m_perFile ? m_fileDocument : InFolder(m_folder, m_base + m_suffix), 0, 1);
                        if (!m_document.Open(m_documentPath, m_stock.PageSize(), m_perFile ? m_fileTitle : m_base,
                                             &error))
                            m_documentFailed = true;
                    }
                }
                if (m_document.IsOpen()) {
                    const QString title = PageTitle(cards);
                    if (QPainter* painter = m_document.NextPage(title)) {
                        const QPointF origin = PrintedPageOrigin(*painter);
                        painter->save();
                        painter->translate(origin);
                        m_composer.PaintPage(*painter, cards);
                        painter->restore();
                        if (m_backs) {
                            QPainter& back =
                                *m_document.NextPage(title.isEmpty() ? title : title + QStringLiteral(" (back)"));
                            back.save();
                            back.translate(origin);
                            codesFailed = m_composer.PaintBackPage(back, codes);
                            back.restore();
                        }
                        written = m_documentPath;
                    } else if (!m_documentFailed) {
                        m_documentFailed = true;
                        error = m_printer ? QStringLiteral("The printer %1 could not be opened.").arg(m_documentPath)
                                          : QStringLiteral("Cannot write \"%1\": the PDF could not be started.")
                                                .arg(m_documentPath);
                    }
                }
            } else if (m_pdf) {
                PdfDocument document;
                QPainter* painter = nullptr;
                const QString title = m_slots.back().content ? m_slots.back().content->name.trimmed() : QString();
                if (document.Open(output, m_stock.PageSize(), title, &error)) {
                    painter = document.NextPage();
                    if (!painter)
                        error = QStringLiteral("Cannot write \"%1\": the PDF could not be started.").arg(output);
                }
                if (painter) {
                    m_composer.PaintPage(*painter, cards);
                    if (m_backs)
                        codesFailed = m_composer.PaintBackPage(*document.NextPage(), codes);
                    if (document.Commit(&error)) {
                        written = output;
                        m_summary.sheets += document.Pages();
                    }
                }
            } else {
                const QString path = m_mixed ? RasterPath(++m_pageNumber) : output;
                if (card::WriteImage(m_composer.RenderPage(cards, m_dpi), path, m_options.format, &error)) {
                    written = path;
                    ++m_summary.sheets;
                }
                if (m_backs && !written.isEmpty()) {
                    // Claimed like every name of the run: "a-back.png" may
                    // be the sheet of a source named a-back.vcf.
                    const QString backPath =
                        m_mixed ? RasterPath(++m_pageNumber) : m_names.Claim(BackPath(output), 0, 1);
                    if (card::WriteImage(m_composer.RenderBackPage(codes, m_dpi, &codesFailed), backPath,
                                         m_options.format, &error))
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
        // A document that can no longer be written is stopped at once, not
        // painted to its end.
        if (m_document.WriteFailed())
            FinishDocument();
        FinishEntries(false);
    }

    // Where a page's top-left corner goes on the printer's paper, in device
    // pixels: the paper's corner for stock (the paper is the stock's page);
    // the six-card sheet, smaller than any paper it is printed on, is
    // centred on it, clear of the unprintable margins at the paper's edges.
    QPointF PrintedPageOrigin(const QPainter& painter) const
    {
        if (!m_printer || !m_stock.screenSheet)
            return {};
        const QSizeF paper = m_printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
        const QPaintDevice* device = painter.device();
        const double dpiX = device ? device->logicalDpiX() : page::kVectorRenderDpi;
        const double dpiY = device ? device->logicalDpiY() : page::kVectorRenderDpi;
        const double x = std::max(0.0, (paper.width() - m_stock.pageWidth) / 2);
        const double y = std::max(0.0, (paper.height() - m_stock.pageHeight) / 2);
        return QPointF(x * dpiX / page::kMmPerInch, y * dpiY / page::kMmPerInch);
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
        if (!m_document.IsOpen())
            return;
        const int pages = m_document.Pages();
        QString error;
        if (m_document.Commit(&error)) {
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
                if (m_document.IsOpen())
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

    const StockRun& m_run;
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
    const QString m_suffix;
    OutputNames m_names;
    QSize m_logoBox;
    QString m_base;
    QString m_folder;
    int m_writeLine = kWriteToFolderLine;

    std::vector<Slot> m_slots;
    int m_position = 0;
    std::deque<std::unique_ptr<PendingEntry>> m_entries;
    PendingEntry* m_lastEntry = nullptr;  // owner of the card placed last
    int m_lastContact = 0;

    PdfDocument m_document;
    QString m_documentPath;  // the open PDF's, once claimed
    QString m_fileDocument;  // per file: the next document's path, unclaimed
    QString m_fileTitle;     //   and its title
    bool m_documentFailed = false;
    int m_convertedIntoDocument = 0;  // entries counted converted on the open document
    int m_pageNumber = 0;
};

}  // namespace

bool UsesStockRun(const BatchOptions& options)
{
    return options.fill == Fill::Mixed || (options.stock && !options.stock->screenSheet) || options.pageStyle.design
        || options.printer
        || (options.format == card::SheetFormat::Pdf && options.document != Document::Contact)
        || options.startPosition > 1 || options.pageStyle.cropMarks || options.back != BackSide::None;
}

QString MixedBaseName(const QString& name, const QString& firstSource)
{
    if (!name.isEmpty())
        return name;
    return card::OutputBaseName(firstSource);
}

void RunStockPages(const StockRun& run, BatchSummary& summary)
{
    StockPages pages(run, summary);
    pages.Run();
}

}  // namespace batch
