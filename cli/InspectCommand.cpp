/*
 * Implements the `inspect` command: it checks the options, then reads each given file, folder,
 * standard input or address-book source, and writes every contact as soon as the reader hands it
 * over. In JSON mode each contact becomes one object built by AppendContact and its helpers for
 * strings, lists, kinds, photo format, card and design. The objects are joined into one array that
 * is opened before the first file and closed after the last. With --list each contact becomes a
 * tab-separated line instead. The write lambda shares `first`, `anyError`, `runPosition` and
 * `selected` with the reading lambdas, so comma placement, the exit status and the filter report
 * all depend on every object going through it.
 */
#include "CliRunner.h"
#include "CommandLine.h"
#include "StockList.h"

#include "batch/CardFields.h"
#include "batch/Placement.h"
#include "batch/Preflight.h"
#include "card/SheetRenderer.h"
#include "contacts/ContactFields.h"
#include "contacts/ContactSource.h"
#include "design/DesignFolders.h"
#include "display/Units.h"
#include "page/PageComposer.h"
#include "page/Stock.h"
#include "paths/FolderScan.h"
#include "paths/PathHelpers.h"
#include "report/VisibleText.h"
#include "vcard/VCardReader.h"

#include <QByteArray>

#include <utility>

namespace cli {

namespace {

// The options of `inspect`; see DeclareOptions in ConvertCommand.cpp for
// how to add one.
void DeclareOptions(CommandLine& line)
{
    line.AddFlag({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this help"),
                 QStringLiteral("-h, --help"));
    line.AddFlag({QStringLiteral("card")}, QStringLiteral("add to each contact the \"Card\" it gives (see above)"));
    // The range and the default for stocks come from kMinDpi, kMaxDpi and page::kVectorRenderDpi,
    // the same constants RunInspect passes to line.Number, so the help text and the check stay in
    // step.
    line.AddValue({QStringLiteral("dpi")}, QStringLiteral("N"),
                  QStringLiteral("with --card: the resolution the cards are meant for, %1 to %2 (default 96; "
                                 "with a stock %3, as PDF and printing)")
                      .arg(QString::number(kMinDpi), QString::number(kMaxDpi),
                           QString::number(page::kVectorRenderDpi)));
    // The built-in stock names and the default are read from page::StockNames and
    // page::DefaultStock when the help is built, so a new stock shows up here without editing this
    // text.
    line.AddValue({QStringLiteral("stock")}, QStringLiteral("NAME"),
                  QStringLiteral("with --card: the card stock the cards are for: %1 (default %2), or a maker's stock "
                                 "by brand and part (see convert --stock list)")
                      .arg(page::StockNames().join(QStringLiteral(", ")), page::DefaultStock().name));
    line.AddValue({QStringLiteral("design")}, QStringLiteral("NAME|FILE"),
                  QStringLiteral("with --card: the card design the cards are drawn with (default classic)"));
    DeclareAddressBookOptions(line);
    line.AddFlag({QStringLiteral("list")},
                 QStringLiteral("one line per contact instead of JSON: position, file, number, name, organisation, "
                                "e-mail"));
    DeclareFilterOptions(line);
    DeclareInputOption(line);
    // `--` is only a help line here; it is not declared as a flag or a value.
    line.AddHelpLine(QStringLiteral("--"), QStringLiteral("treat every later argument as a file name"));
}

QString InspectHelpText(const CommandLine& line)
{
    // The option list comes from the CommandLine itself, so DeclareOptions must run on `line`
    // before this text is built.
    return QStringLiteral(
               "Usage: quorlin-cli inspect [--card [--stock NAME] [--dpi N] | --list]\n"
               "                          [--select LIST] [--match TEXT]... [--input vcard|csv]\n"
               "                          [--user USER] [--ca-file FILE] [--] FILE...\n"
               "\n"
               "Reads each vCard or CSV file and prints one JSON array to standard output:\n"
               "for each file in argument order, one object per contact in file order (a\n"
               "CSV file's rows after its header). A FILE of \"-\" is read from standard\n"
               "input (its \"Filename\" is \"-\"), as a vCard or with --input csv as CSV. A\n"
               "FILE that is a folder is scanned as convert scans it: its \".vcf\", \".vcard\"\n"
               "and \".csv\" files and those of its sub-folders, in name order, leaving out\n"
               "names that start with \"~\" and hidden files. A FILE that is an http(s) URL\n"
               "reads a CardDAV address book, as convert reads it; each contact's\n"
               "\"Filename\" is its card's URL. A FILE of \"thunderbird:\" or\n"
               "\"thunderbird:NAME\" reads Thunderbird's address books, and an ldap:// or\n"
               "ldaps:// URL an LDAP directory, as convert does.\n"
               "\n"
               "Each object holds every member of the contact record under its member\n"
               "name, in record order (text members as strings, Emails, Urls,\n"
               "BusinessPhones and HomePhones as arrays, Photo as\n"
               "{\"size\": bytes, \"format\": \"jpeg\" | \"png\" | \"gif\" | \"unknown\"}, or size 0\n"
               "and format \"\" without a photo), then \"Filename\" (the path as given),\n"
               "\"Contact\" (the 1-based position of the contact in its file) and \"errors\"\n"
               "(the {\"number\", \"source\", \"description\"} of every error raised while\n"
               "reading that contact, for example a photo that is not valid Base64).\n"
               "A file without any contact (missing, unreadable, too large, without a\n"
               "BEGIN:VCARD line, or a CSV file without a header Quorlin reads or without\n"
               "rows) gives one object with \"Contact\" 0, empty members and\n"
               "its error; so does a file whose reading failed part-way, after the objects\n"
               "of the contacts read before, or a CSV file with rows that cannot be read\n"
               "(they are named in its error).\n"
               "\n"
               "With --card each contact object ends with \"Card\": the texts exactly as\n"
               "they go on the card, {\"Name\", \"Organization\", \"Address\" (the five\n"
               "address lines, \"\" where a line is empty), \"Phone\", \"Email\", \"Web\",\n"
               "\"Warnings\"}, where Warnings lists in plain words what to check before\n"
               "printing: a line drawn smaller or cut to fit, a character no installed\n"
               "font can draw, a photo that cannot be read or is smaller than the logo\n"
               "box at the resolution of --dpi, no name. Warnings do not change the exit\n"
               "status. The card is laid out as the chosen output lays it out: the six-card\n"
               "sheet, or with --stock a card of that stock, whose lines are fitted to stay\n"
               "1.5 mm inside its cut, at the resolution of --dpi (a PDF or a print on stock\n"
               "is laid out at 300 dpi, or at --dpi of convert when higher).\n"
               "\n"
               "--list prints instead one line per contact, its fields separated by tabs\n"
               "(control characters escaped): its position across the run (as --select\n"
               "of convert counts it), the file, its number in the file, the card's name,\n"
               "organisation and e-mail. Errors then go to standard error. --select and\n"
               "--match keep only the contacts convert would choose with them; positions\n"
               "still count every contact.\n"
               "\n"
               "Exit status: 0 when every file was read without error, 1 when any file\n"
               "or contact had an error or --select and --match chose nothing, 2 for a\n"
               "usage error.\n"
               "\n"
               "Options:\n")
        + line.OptionList();
}

// JSON string literal. Control characters and lone surrogates are escaped, so
// the output is valid UTF-8 JSON whatever the vCard held; so are the other
// characters a terminal would obey (C1 controls, bidirectional overrides:
// report::IsControlCharacter), which JSON reads back as the same text.
void AppendJsonString(QString& out, QStringView text)
{
    out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'"':
            out += u"\\\"";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\t':
            out += u"\\t";
            break;
        default:
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
            } else if (report::IsControlCharacter(c) || c.isSurrogate()) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += u'"';
}

// Items are separated by ", " and each one is escaped as a JSON string; an empty list gives [].
void AppendJsonList(QString& out, const QStringList& items)
{
    out += u'[';
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += u", ";
        AppendJsonString(out, items[i]);
    }
    out += u']';
}

// Classifies only by the leading signature bytes and never decodes the image. Empty data gives "",
// which the Photo member writes together with size 0. Any other data that matches no signature
// gives "unknown".
QString PhotoFormat(const QByteArray& photo)
{
    if (photo.isEmpty())
        return QString();
    if (photo.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpeg");
    if (photo.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("png");
    if (photo.startsWith("GIF87a") || photo.startsWith("GIF89a"))
        return QStringLiteral("gif");
    return QStringLiteral("unknown");
}

// "kinds": ["work", ...], "preference": n (absent when not marked).
void AppendKinds(QString& out, unsigned kinds, int preference)
{
    // Names are written in this table's order, not in the order the source gave them. A set bit
    // that is not listed here writes nothing, so kinds = work|cell gives ["work", "cell"].
    static constexpr struct {
        contacts::Kind kind;
        const char* name;
    } kNames[] = {{contacts::kKindWork, "work"},   {contacts::kKindHome, "home"},   {contacts::kKindCell, "cell"},
                  {contacts::kKindFax, "fax"},     {contacts::kKindPager, "pager"}, {contacts::kKindVoice, "voice"}};
    QStringList names;
    for (const auto& known : kNames) {
        if (kinds & known.kind)
            names.append(QLatin1String(known.name));
    }
    out += QStringLiteral("\"kinds\": ");
    AppendJsonList(out, names);
    // The key is left out entirely when the value is kNotPreferred; it is not written as null.
    if (preference != contacts::kNotPreferred)
        out += QStringLiteral(", \"preference\": %1").arg(preference);
}

// The "Design" member of a card drawn with a design of its own: each text
// element that shows, by its id, with the lines drawn and how they fitted.
void AppendDesign(QString& out, const QString& name, const page::DesignCheck& check)
{
    // Design and Texts are written as sibling members of the Card object, after Web and before
    // Warnings, because AppendCard calls this between the two.
    out += QStringLiteral(",\n      \"Design\": ");
    AppendJsonString(out, name);
    out += QStringLiteral(",\n      \"Texts\": [");
    bool first = true;
    for (const page::DesignTextCheck& text : check.texts) {
        out += first ? QStringLiteral("\n        {\"Element\": ") : QStringLiteral(",\n        {\"Element\": ");
        first = false;
        AppendJsonString(out, text.id);
        out += QStringLiteral(", \"Lines\": ");
        AppendJsonList(out, text.lines);
        // Points are written with two decimals, so 9.5 becomes 9.50; the flags become JSON true or
        // false literals.
        out += QStringLiteral(", \"Points\": %1, \"Shrunk\": %2, \"Wrapped\": %3, \"Cut\": %4}")
                   .arg(QString::number(text.points, 'f', 2), text.shrunk ? QStringLiteral("true") : QStringLiteral("false"),
                        text.wrapped ? QStringLiteral("true") : QStringLiteral("false"),
                        text.clipped ? QStringLiteral("true") : QStringLiteral("false"));
    }
    out += first ? QStringLiteral("]") : QStringLiteral("\n      ]");
}

// The "Card" member: the card's texts and what to check.
void AppendCard(QString& out, const batch::CardPreflight& card, const QString& designName = QString(),
                const page::DesignCheck* design = nullptr)
{
    // The first call opens the Card object with "{", and every later call puts a comma first, so
    // Name must stay the first member written.
    const auto text = [&out](const char* name, const QString& value, bool first = false) {
        out += first ? QStringLiteral("{\n      \"") : QStringLiteral(",\n      \"");
        out += QLatin1String(name);
        out += QStringLiteral("\": ");
        AppendJsonString(out, value);
    };
    text("Name", card.name, true);
    text("Organization", card.organisation);
    out += QStringLiteral(",\n      \"Address\": ");
    // Copies the address lines into a list, keeping empty lines as "" so that the positions in the
    // array stay the same.
    AppendJsonList(out, QStringList(card.address.begin(), card.address.end()));
    text("Phone", card.phone);
    text("Email", card.email);
    text("Web", card.web);
    // A copy, so design warnings can be added without changing the preflight result the caller
    // passed in.
    QStringList warnings = card.warnings;
    if (design) {
        AppendDesign(out, designName, *design);
        warnings += design->Warnings();
    }
    out += QStringLiteral(",\n      \"Warnings\": ");
    AppendJsonList(out, warnings);
    // Closes the object that the first text() call opened.
    out += QStringLiteral("\n    }");
}

// Writes one contact as a JSON object, keys in the record's member order,
// then its card when `card` is given.
void AppendContact(QString& out, const contacts::Contact& c, const QString& filename, int position,
                   const QList<report::Error>& errors, const batch::CardPreflight* card = nullptr,
                   const QString& designName = QString(), const page::DesignCheck* design = nullptr)
{
    // The first key opens the object with "  {" and every later key puts a comma first, so every
    // member must go through key() for the JSON to stay valid.
    bool firstKey = true;
    const auto key = [&out, &firstKey](const char* name) {
        out += firstKey ? QStringLiteral("  {\n    \"") : QStringLiteral(",\n    \"");
        firstKey = false;
        out += QLatin1String(name);
        out += QStringLiteral("\": ");
    };
    const auto text = [&](const char* name, const QString& value) {
        key(name);
        AppendJsonString(out, value);
    };
    const auto list = [&](const char* name, const QStringList& value) {
        key(name);
        AppendJsonList(out, value);
    };

    // The flat record, field by field in record order: the photo as its
    // size and format, the other fields as they are.
    for (const contacts::ContactField& field : contacts::ContactFields()) {
        // Only Flat fields are written by this loop; the structured members below are written one
        // by one.
        if (field.group != contacts::FieldGroup::Flat)
            continue;
        key(field.name);
        switch (field.kind) {
        case contacts::FieldKind::Text:
            // The field table holds pointers to member getters; calling one on `c` reads that
            // field without a switch on its name.
            AppendJsonString(out, (c.*field.text)());
            break;
        case contacts::FieldKind::List:
            AppendJsonList(out, (c.*field.list)());
            break;
        case contacts::FieldKind::Bytes: {
            const QByteArray& bytes = (c.*field.bytes)();
            // Byte fields are written as their size and detected format only, so the image data
            // never reaches the output.
            out += QStringLiteral("{\"size\": %1, \"format\": ").arg(bytes.size());
            AppendJsonString(out, PhotoFormat(bytes));
            out += u'}';
            break;
        }
        }
    }
    // What the card is made from, beside the flat members above, named one
    // by one: the structured name goes between the two plain fields of this
    // group, in the order the output has always had.
    text("FormattedName", c.FormattedName());
    const contacts::NameParts& n = c.StructuredName();
    key("StructuredName");
    out += QStringLiteral("{\"family\": ");
    AppendJsonString(out, n.family);
    // An initializer list of name and pointer pairs fixes the key order as given, additional,
    // prefixes, suffixes, after family.
    for (const auto& [name, value] : {std::pair{"given", &n.given}, std::pair{"additional", &n.additional},
                                      std::pair{"prefixes", &n.prefixes}, std::pair{"suffixes", &n.suffixes}}) {
        out += QStringLiteral(", \"%1\": ").arg(QLatin1String(name));
        AppendJsonString(out, *value);
    }
    out += u'}';
    list("OrganizationUnits", c.OrganizationUnits());
    key("Addresses");
    out += u'[';
    for (qsizetype i = 0; i < c.Addresses().size(); ++i) {
        const contacts::PostalAddress& a = c.Addresses()[i];
        // Each address goes on its own line; the kinds come first, then the nine text parts in
        // this fixed order.
        out += i > 0 ? QStringLiteral(",\n      {") : QStringLiteral("\n      {");
        AppendKinds(out, a.kinds, a.preference);
        for (const auto& [name, value] :
             {std::pair{"postOfficeBox", &a.postOfficeBox}, std::pair{"extended", &a.extended},
              std::pair{"street", &a.street}, std::pair{"locality", &a.locality}, std::pair{"region", &a.region},
              std::pair{"postcode", &a.postcode}, std::pair{"country", &a.country},
              std::pair{"countryCode", &a.countryCode}, std::pair{"label", &a.label}}) {
            out += QStringLiteral(", \"%1\": ").arg(QLatin1String(name));
            AppendJsonString(out, *value);
        }
        out += u'}';
    }
    // With no addresses the array closes on the same line as [].
    out += c.Addresses().isEmpty() ? QStringLiteral("]") : QStringLiteral("\n    ]");
    // Phones and EmailAddresses share one loop because both hold ContactValue entries; each entry
    // gives its kinds, an optional preference, then its value.
    for (const auto& [name, values] :
         {std::pair{"Phones", &c.PhoneNumbers()}, std::pair{"EmailAddresses", &c.EmailAddresses()}}) {
        key(name);
        out += u'[';
        for (qsizetype i = 0; i < values->size(); ++i) {
            const contacts::ContactValue& v = (*values)[i];
            out += i > 0 ? QStringLiteral(", {") : QStringLiteral("{");
            AppendKinds(out, v.kinds, v.preference);
            out += QStringLiteral(", \"value\": ");
            AppendJsonString(out, v.value);
            out += u'}';
        }
        out += u']';
    }
    // Filename, Contact and errors follow all the record members, as the help text promises.
    text("Filename", filename);
    key("Contact");
    // Position 0 marks a file's own error object rather than a contact.
    out += QString::number(position);
    key("errors");
    out += u'[';
    for (qsizetype i = 0; i < errors.size(); ++i) {
        const report::Error& error = errors[i];
        out += i > 0 ? QStringLiteral(",\n      ") : QStringLiteral("\n      ");
        out += QStringLiteral("{\"number\": %1, \"source\": ").arg(error.Number());
        AppendJsonString(out, error.Source());
        out += QStringLiteral(", \"description\": ");
        AppendJsonString(out, error.Description());
        out += u'}';
    }
    out += errors.isEmpty() ? QStringLiteral("]") : QStringLiteral("\n    ]");
    // RunInspect passes a card only with --card and a position above 0, so error objects never get
    // a Card member.
    if (card) {
        key("Card");
        AppendCard(out, *card, designName, design);
    }
    // Closes this object only; the commas between objects and the array brackets are written by
    // RunInspect.
    out += QStringLiteral("\n  }");
}

}  // namespace

// Every option problem returns kExitUsage before anything reaches standard output, so the JSON
// array is only begun once all options are known to be usable.
int RunInspect(const QStringList& arguments, CliStreams& io)
{
    CommandLine line;
    DeclareOptions(line);
    // One line, as convert says it: the help is one option away.
    const auto usageError = [&](const QString& error) {
        io.err << "quorlin-cli inspect: " << report::EscapeControls(error) << "\n"
               << "Run 'quorlin-cli inspect --help' for the options.\n";
        io.err.flush();
        return kExitUsage;
    };
    if (!line.Parse(arguments))
        return usageError(line.Error());
    // Help is answered as soon as parsing succeeds, before any other option is checked.
    if (line.IsSet(QStringLiteral("help"))) {
        io.out << InspectHelpText(line);
        io.out.flush();
        return kExitOk;
    }
    const bool withCard = line.IsSet(QStringLiteral("card"));
    const page::Stock* stock = &page::DefaultStock();
    if (line.IsSet(QStringLiteral("stock"))) {
        const QString name = line.Value(QStringLiteral("stock"));
        // FindStock may find stocks outside the built-in names; the stock-file warning is written
        // for any such name, before it is known whether the name was found at all.
        stock = page::FindStock(name);
        if (!page::StockNames().contains(name, Qt::CaseInsensitive))
            WarnAboutStockFiles(io.err, false);
        if (!stock)
            return usageError(page::UnknownStockMessage(name));
    }
    // The default depends on the stock: stocks with screenSheet set default to
    // display::kDefaultDpi and the others to kVectorRenderDpi. A value outside kMinDpi to kMaxDpi
    // yields no value, and the error is left on the line.
    const std::optional<int> dpi = line.Number(QStringLiteral("dpi"), kMinDpi, kMaxDpi,
                                               stock->screenSheet ? display::kDefaultDpi : page::kVectorRenderDpi);
    if (!dpi)
        return usageError(line.Error());
    std::shared_ptr<const design::CardDesign> cardDesign;
    QString designName = QString::fromLatin1(design::kDefaultDesign);
    // The design is looked up before the --card check below, so a design that is not found is
    // reported first, even without --card.
    if (line.IsSet(QStringLiteral("design"))) {
        QString error;
        const std::optional<design::CardDesign> found = design::FindDesign(line.Value(QStringLiteral("design")), &error);
        if (!found)
            return usageError(error);
        designName = found->name;
        cardDesign = design::RunDesign(*found);
    }
    // IsSet tests only what was given, so the defaults chosen above never trigger this error.
    for (const char* option : {"dpi", "stock", "design"}) {
        if (line.IsSet(QLatin1String(option)) && !withCard)
            return usageError(QStringLiteral("--%1 needs --card").arg(QLatin1String(option)));
    }
    const bool list = line.IsSet(QStringLiteral("list"));
    if (list && withCard)
        return usageError(QStringLiteral("--list and --card cannot be used together"));
    QString filterError;
    const std::optional<batch::ContactFilter> filter = ReadContactFilter(line, filterError);
    if (!filter)
        return usageError(filterError);
    QString inputError;
    const contacts::Reader* input = ReadInputOption(line, inputError);
    if (!input)
        return usageError(inputError);
    QStringList files = line.Paths();
    if (files.isEmpty())
        return usageError(QStringLiteral("no file given"));
    QString accessError;
    // Address-book access is read only once the file list is known not to be empty; its failure
    // counts as a usage error like the other checks.
    const std::optional<carddav::Access> access = ReadAddressBookAccess(line, files, io, accessError);
    if (!access)
        return usageError(accessError);
    // The card is laid out by the renderer the output paints with: sheets
    // are laid out at 96 dpi and scaled for other resolutions; cards on
    // stock at the picture's resolution, with the stock's mark area.
    std::optional<card::SheetRenderer> sheetRenderer;
    std::optional<page::PageComposer> composer;
    card::SheetRenderer* renderer = nullptr;
    // Sheet stocks are always laid out by a SheetRenderer at display::kDefaultDpi whatever --dpi
    // says; the other stocks use the composer's card renderer at *dpi. `renderer` points into
    // these optionals, which live until the function returns; without --card it stays null and no
    // preflight runs.
    if (withCard && stock->screenSheet) {
        renderer = &sheetRenderer.emplace(display::kDefaultDpi);
    } else if (withCard) {
        renderer = &composer.emplace(*stock, page::PageStyle{}, *dpi).CardRenderer();
    }
    // A design of its own is laid out on the stock's card as convert draws it.
    std::optional<page::PageComposer> designComposer;
    if (withCard && cardDesign) {
        page::PageStyle style;
        style.design = cardDesign;
        // A second composer, built only for a chosen design, that carries the design in its page
        // style.
        designComposer.emplace(*stock, style, *dpi);
    }

    // Each object is written as soon as its contact is read, so neither
    // the contacts of a file nor the JSON of a run pile up in memory.
    bool anyError = false;
    bool first = true;
    // The sink counts every contact here, whether the filter takes it or not, so positions match
    // what convert's --select counts.
    qsizetype runPosition = 0;  // contacts read so far
    qsizetype selected = 0;     // of them, those the filter chose
    const auto write = [&](const contacts::Contact& contact, const QString& filename, int position,
                           const QList<report::Error>& errors) {
        // List mode writes each error to standard error, naming the file and, for a real contact,
        // its number.
        if (list) {
            // The errors on standard error; a contact's line on standard output.
            for (const report::Error& error : errors) {
                io.err << "quorlin-cli: " << report::EscapeControls(filename);
                if (position > 0)
                    io.err << ", contact " << position;
                io.err << ": " << report::EscapeControls(error.Description()) << "\n";
            }
            io.err.flush();
            anyError = anyError || !errors.isEmpty();
            // A file's error object (position 0) adds only its error lines and no row to the list.
            if (position == 0)
                return;
            const batch::CardFields fields = batch::CardFieldsOf(contact);
            // When this runs for a contact, runPosition has already been raised for it by the
            // sink, so the first column is that contact's own position in the run.
            io.out << runPosition << '\t' << report::EscapeControls(filename) << '\t' << position << '\t'
                   << report::EscapeControls(fields.name) << '\t'
                   << report::EscapeControls(fields.organisation.join(QStringLiteral(", "))) << '\t'
                   << report::EscapeControls(fields.email) << '\n';
            return;
        }
        // `first` decides whether a comma comes before this object; the opening [ was written
        // before any file was read.
        QString object = first ? QStringLiteral("\n") : QStringLiteral(",\n");
        std::optional<batch::CardPreflight> card;
        if (renderer && position > 0) {  // a file's own error object is no card
            card = batch::Preflight(contact, *renderer, *dpi);
            // The classic card is drawn for landscape cards too.
            if (!designComposer && !stock->screenSheet && stock->FaceSize().height() > stock->FaceSize().width())
                card->warnings.append(page::PortraitCardWarning(stock->FaceSize()));
        }
        std::optional<page::DesignCheck> designCheck;
        if (card && designComposer) {
            // The contact is placed into the design's address lines and checked at *dpi; the
            // picture warnings are measured against the size of the first design card rect.
            designCheck = designComposer->CheckDesignCard(
                batch::PlaceContactForDesign(contact, designComposer->CardDesignRenderer()->AddressLines()), *dpi);
            card->warnings += batch::PictureResolutionWarnings(*designComposer->CardDesignRenderer(), contact,
                                                               designComposer->DesignCardRect(0).size());
        }
        // The card and design pointers refer to locals of this call and are only used while
        // AppendContact runs.
        AppendContact(object, contact, filename, position, errors, card ? &*card : nullptr, designName,
                      designCheck ? &*designCheck : nullptr);
        io.out << object;
        first = false;
        anyError = anyError || !errors.isEmpty();
    };
    // A file's own object for an error that leaves it without contacts.
    const auto fileError = [&](const QString& filename, int number, const QString& description) {
        // The error's source is the vCard reader's, whatever the file type; anyError is set again
        // here even though write already set it from the error list.
        write(contacts::Contact(), filename, 0,
              {report::Error(number, QString::fromLatin1(vcard::kReaderSource), description)});
        anyError = true;
    };
    const auto unopenable = [&](const QString& shown) {
        // The message names the path as shown to the user, followed by kUnopenableName.
        fileError(shown, report::kPathFileAccessError,
                  QStringLiteral("Cannot open %1: %2.").arg(shown, QLatin1String(kUnopenableName)));
    };
    // Shared by every "-" argument, so only the first one reads standard input and reports read
    // errors.
    bool inputRead = false;
    const auto inspectFile = [&](const QString& path) {
        bool anyContact = false;
        // anyContact is set even for contacts the filter drops, so a file whose contacts are all
        // filtered out gets no error object.
        const contacts::ContactSink sink = [&](contacts::ContactReading&& reading, qsizetype index, qsizetype) {
            anyContact = true;
            // The counter goes up before the filter sees it, so the first contact of the run is
            // position 1.
            if (!filter->Accepts(++runPosition, reading.contact))
                return true;
            ++selected;
            // The file's index is zero-based and becomes the 1-based number; the filename is taken
            // from the contact itself rather than from `path`.
            write(reading.contact, reading.contact.Filename(), static_cast<int>(index + 1), reading.errors);
            // Nobody reads what follows a failed write.
            return io.out.status() == QTextStream::Ok;
        };
        std::optional<report::Error> error;
        if (path == QLatin1String("-")) {
            // Standard input, read once; later ones find it empty.
            QString readError;
            // Only the first read is given somewhere to put an error; later "-" arguments pass
            // nullptr and report nothing.
            const QByteArray bytes = ReadStandardInput(io, inputRead ? nullptr : &readError);
            inputRead = true;
            if (!readError.isEmpty()) {
                // readError is known not to be empty here, so [0] exists. It is capitalised and
                // given a full stop so that it reads like the other error descriptions.
                readError[0] = readError[0].toUpper();
                error = report::Error(report::kDeviceIoError, QString::fromLatin1(vcard::kReaderSource),
                                      readError + u'.');
            } else {
                // Standard input is parsed with the reader that --input chose, vCard or CSV.
                error = contacts::ReadContactBytes(bytes, *input, path, sink);
            }
        } else {
            // Every other path, whether a local file or one of the supported URLs, goes through
            // ReadContacts with the address-book access.
            error = contacts::ReadContacts(path, sink, *access);
        }
        // Once standard output has failed, no error object is written for this file.
        if (io.out.status() != QTextStream::Ok)
            return;
        // A file without contacts, or one whose reading failed part-way,
        // ends with an object of its own for the error.
        if (error || !anyContact) {
            QList<report::Error> errors;
            if (error)
                errors.append(*error);
            write(contacts::Contact(), path, 0, errors);
            anyError = true;
        }
    };
    // The opening bracket is written only in JSON mode; list mode writes rows only.
    if (!list)
        io.out << "[";
    for (const QString& path : files) {
        // Later files are skipped once standard output has failed.
        if (io.out.status() != QTextStream::Ok)
            break;
        // Arguments that could not be decoded are reported as unopenable, under the form in which
        // they can be shown.
        if (io.undecodableArguments.contains(path)) {
            unopenable(io.undecodableArguments.value(path));
        } else if (path != QLatin1String("-") && paths::IsFolder(path)) {
            // A folder's files, found as convert finds them, in place.
            paths::ScanOptions scan;
            // Each problem the scan finds becomes an error object filed under the folder's path.
            scan.reporter = [&](const QString&, const QString& description, int) {
                fileError(path, report::kPathFileAccessError, description);
            };
            const paths::TreeFiles tree = contacts::ContactFilesInTree(path, scan);
            for (const QString& name : tree.unreadableNames)
                unopenable(name);
            // A folder with no contact files and no unreadable names gets one error object that
            // lists the patterns searched.
            if (tree.files.isEmpty() && tree.unreadableNames.isEmpty())
                fileError(path, report::kFileNotFound,
                          QStringLiteral("The folder %1 holds no contact file (%2; its sub-folders included).")
                              .arg(path, contacts::FilePatterns().join(QStringLiteral(", "))));
            for (const QString& file : tree.files) {
                if (io.out.status() != QTextStream::Ok)
                    break;
                inspectFile(file);
            }
        } else {
            inspectFile(path);
        }
    }
    if (!list)
        io.out << (first ? "]\n" : "\n]\n");
    io.out.flush();
    // Filter messages go to standard error only after standard output has been flushed, and they
    // use the totals from the whole run.
    const QStringList filterProblems = FilterProblems(*filter, runPosition, selected);
    for (const QString& problem : filterProblems)
        io.err << "quorlin-cli inspect: " << report::EscapeControls(problem) << "\n";
    io.err.flush();
    // Exit 1 covers both read errors and filter problems; warnings never change the status.
    return anyError || !filterProblems.isEmpty() ? kExitFailure : kExitOk;
}

}  // namespace cli
