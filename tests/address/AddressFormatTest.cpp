/*
 * Tests for turning a vCard postal address into the lines a country writes it in. AddressLines
 * picks a layout from the CC code, the written country name or the home country, and the tests
 * check that the layout follows it. CountryCodeFor maps the country names people write to
 * two-letter codes, or to an empty string when there is no single match. A table file lists every
 * country layout, and each of them is run once. The home country is shared state, so tests that
 * set it restore it through a scope object. With a line limit, AddressLines joins lines with ", "
 * and reports through an optional flag whether it joined any.
 */
#include "address/AddressFormat.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include <string>

// Readable failures: lines as a quoted list.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Makes failure output show a list of lines as ["a", "b"] instead of raw bytes. For example,
// {"Raleigh, NC 27613", "USA"} prints as ["Raleigh, NC 27613", "USA"].
static void PrintTo(const QStringList& lines, std::ostream* out)
{
    *out << '[';
    // Only the first item gets no ", " in front, so there is no leading separator.
    for (qsizetype i = 0; i < lines.size(); ++i)
        *out << (i ? ", \"" : "\"") << lines[i].toStdString() << '"';
    *out << ']';
}

namespace {

using address::AddressLines;
using address::CountryCodeFor;
using address::PostalAddress;

// Builds an address component by component, in ADR order.
PostalAddress Adr(QString box, QString extended, QString street, QString city, QString region,
                  QString postcode, QString country, QString code = QString())
{
    // The braces fill PostalAddress in member order, so the parameter order here has to stay the
    // same as that struct's fields. A code left out stays a null QString, which means the address
    // has no CC parameter.
    return PostalAddress{box, extended, street, city, region, postcode, country, code};
}

// One layout example: a name for the failure trace, an address, and the exact lines it must give.
struct LayoutCase {
    const char* name;
    PostalAddress address;
    QStringList expected;
};

// Each case pins one rule of a country's layout. Examples are which components share a line, which
// are left out, where the postcode goes, and whether the country gets a line of its own.
TEST(AddressFormat, LaysOutEachCountryTheWayItWritesAddresses)
{
    // The written country name is printed as given even when a CC code picks the layout ("Amerika"
    // under US). When only a code is given, no country line is made up.
    const LayoutCase cases[] = {
        {"US: city, state and ZIP+4 on one line",
         Adr("", "", "8601 Six Forks Road, Suite 400", "Raleigh", "NC", "27613-3502", "United States"),
         {"8601 Six Forks Road, Suite 400", "Raleigh, NC 27613-3502", "United States"}},
        {"CA: no comma after the city",
         Adr("", "", "290 Bremner Blvd", "Toronto", "ON", "M5V 3L9", "Canada"),
         {"290 Bremner Blvd", "Toronto ON M5V 3L9", "Canada"}},
        {"GB: post town and postcode on lines of their own, no county",
         Adr("", "", "Exhibition Road", "London", "Greater London", "SW7 2DD", "United Kingdom"),
         {"Exhibition Road", "London", "SW7 2DD", "United Kingdom"}},
        {"DE: postcode before the city, the Land left out",
         Adr("", "", "Friedrich-Ebert-Allee 1", "Wiesbaden", "Hessen", "65185", "Deutschland"),
         {"Friedrich-Ebert-Allee 1", "65185 Wiesbaden", "Deutschland"}},
        {"FR", Adr("", "", "16 rue de la Paix", "Paris", "Île-de-France", "75002", "France"),
         {"16 rue de la Paix", "75002 Paris", "France"}},
        {"HU: the street, then postcode and city",
         Adr("", "", "Váci út 47.", "Budapest", "", "1132", "Magyarország"),
         {"Váci út 47.", "1132 Budapest", "Magyarország"}},
        {"NL", Adr("", "", "Museumstraat 1", "Amsterdam", "Noord-Holland", "1071 XX", "Nederland"),
         {"Museumstraat 1", "1071 XX Amsterdam", "Nederland"}},
        {"CH: no international prefix before the postcode, the country has its line",
         Adr("", "", "Bahnhofstrasse 1", "Zürich", "ZH", "8001", "Schweiz"),
         {"Bahnhofstrasse 1", "8001 Zürich", "Schweiz"}},
        {"CH: a postcode that has the prefix already keeps one",
         Adr("", "", "Bahnhofstrasse 1", "Zürich", "", "CH-8001", "Switzerland"),
         {"Bahnhofstrasse 1", "CH-8001 Zürich", "Switzerland"}},
        {"IT: province after the city",
         Adr("", "", "Via del Corso 1", "Roma", "RM", "00186", "Italia"),
         {"Via del Corso 1", "00186 Roma RM", "Italia"}},
        {"ES: a province that repeats the city is written once",
         Adr("", "", "Calle de Alcalá 50", "Madrid", "Madrid", "28014", "España"),
         {"Calle de Alcalá 50", "28014 Madrid", "España"}},
        {"BR: city-state, then the CEP",
         Adr("", "", "Av. Paulista, 1578", "São Paulo", "SP", "01310-200", "Brasil"),
         {"Av. Paulista, 1578", "São Paulo-SP", "01310-200", "Brasil"}},
        {"JP in Japanese: 〒 and the postcode first, then large to small, the country last",
         Adr("", "", "丸の内1-9-1", "千代田区", "東京都", "100-0005", "日本"),
         {"〒100-0005", "東京都千代田区", "丸の内1-9-1", "日本"}},
        {"JP in Japanese, country only as a CC code, 〒 already written",
         Adr("", "", "丸の内1-9-1", "千代田区", "東京都", "〒100-0005", "", "JP"),
         {"〒100-0005", "東京都千代田区", "丸の内1-9-1"}},
        {"JP in Latin letters: small to large",
         Adr("", "", "1-9-1 Marunouchi", "Chiyoda-ku", "Tokyo", "100-0005", "Japan"),
         {"1-9-1 Marunouchi", "Chiyoda-ku, Tokyo", "100-0005", "Japan"}},
        {"CN: a municipality given as region and city is written once, in its fuller form",
         Adr("", "", "浦东新区世纪大道100号", "上海", "上海市", "200120", "中国"),
         {"中国", "200120", "上海市", "浦东新区世纪大道100号"}},
        {"CN in Chinese: postcode, province and city, then the street",
         Adr("", "", "南山区科苑路15号", "深圳市", "广东省", "518057", "中国"),
         {"中国", "518057", "广东省深圳市", "南山区科苑路15号"}},
        {"KR in Korean: postcode last",
         Adr("", "", "테헤란로 152", "강남구", "서울특별시", "06236", "대한민국"),
         {"대한민국", "서울특별시 강남구", "테헤란로 152", "06236"}},
        {"IN: PIN after the city, state below",
         Adr("", "", "12 MG Road", "Bengaluru", "Karnataka", "560001", "India"),
         {"12 MG Road", "Bengaluru 560001", "Karnataka", "India"}},
        {"AU: suburb, state and postcode on one line",
         Adr("", "", "1 Macquarie St", "Sydney", "NSW", "2000", "Australia"),
         {"1 Macquarie St", "Sydney NSW 2000", "Australia"}},
        {"IL: postcode after the city, district left out",
         Adr("", "", "Rothschild Blvd 22", "Tel Aviv-Yafo", "Tel Aviv District", "6688218", "Israel"),
         {"Rothschild Blvd 22", "Tel Aviv-Yafo 6688218", "Israel"}},
        {"AE: PO box and street, the emirate written once, no postcode",
         Adr("P.O. Box 31303", "", "Sheikh Zayed Road", "Dubai", "Dubai", "00000", "United Arab Emirates"),
         {"P.O. Box 31303", "Sheikh Zayed Road", "Dubai", "United Arab Emirates"}},
        {"unknown country: the neutral order",
         Adr("", "", "1 Ocean Way", "Poseidonia", "Deep Reach", "12345", "Atlantis"),
         {"1 Ocean Way", "12345 Poseidonia", "Deep Reach", "Atlantis"}},
        {"no country: the neutral order, no country line",
         Adr("", "", "Main Street 5", "Springfield", "Region", "12345", ""),
         {"Main Street 5", "12345 Springfield", "Region"}},
        {"country only as a CC code: its layout, no country line made up",
         Adr("", "", "Unter den Linden 1", "Berlin", "Berlin", "10117", "", "de"),
         {"Unter den Linden 1", "10117 Berlin"}},
        {"the CC code wins over the name",
         Adr("", "", "1 Main St", "Springfield", "IL", "62701", "Amerika", "US"),
         {"1 Main St", "Springfield, IL 62701", "Amerika"}},
        {"a CC parameter holding a name is read as one",
         Adr("", "", "10 Downing Street", "London", "", "SW1A 2AA", "", "England"),
         {"10 Downing Street", "London", "SW1A 2AA"}},
        {"street lines stay lines",
         Adr("", "", "Building 4\nFloor 2\r\n100 Main St", "Boston", "MA", "02110", "USA"),
         {"Building 4", "Floor 2", "100 Main St", "Boston, MA 02110", "USA"}},
        {"PO box, extended address and street each on a line",
         Adr("PO Box 1234", "Suite 200", "100 Main St", "Boston", "MA", "02110", "USA"),
         {"PO Box 1234", "Suite 200", "100 Main St", "Boston, MA 02110", "USA"}},
        {"a break inside the city starts a line too",
         Adr("", "", "", "Mitte\nBerlin", "", "10117", "Germany"),
         {"10117 Mitte", "Berlin", "Germany"}},
        {"nothing but a city", Adr("", "", "", "Paris", "", "", ""), {"Paris"}},
        {"nothing but a city, in a known country", Adr("", "", "", "Raleigh", "", "", "", "US"), {"Raleigh"}},
        {"nothing but a country", Adr("", "", "", "", "", "", "Germany"), {"Germany"}},
        {"blank components give no lines",
         Adr("  ", "\n", " \r\n ", "", "", "", "  Germany  "), {"Germany"}},
        {"US without a state: the comma after the city stays",
         Adr("", "", "", "Raleigh", "", "27613", "USA"), {"Raleigh, 27613", "USA"}},
        {"US without a city: no leading comma",
         Adr("", "", "", "", "NC", "27613", "USA"), {"NC 27613", "USA"}},
        {"TR without a district: no slash before the province",
         Adr("", "", "Atatürk Cd. 5", "", "İstanbul", "34000", "Türkiye"),
         {"Atatürk Cd. 5", "34000 İstanbul", "Türkiye"}},
        {"VE without a postcode: the comma before the state stays",
         Adr("", "", "Av. Urdaneta", "Caracas", "Distrito Capital", "", "Venezuela"),
         {"Av. Urdaneta", "Caracas, Distrito Capital", "Venezuela"}},
        {"JP: the building after the block number",
         Adr("", "丸の内ビル5階", "丸の内1-9-1", "千代田区", "東京都", "100-0005", "日本"),
         {"〒100-0005", "東京都千代田区", "丸の内1-9-1", "丸の内ビル5階", "日本"}},
        {"ES: the floor and door after the street",
         Adr("", "3º B", "Calle Mayor 5", "Madrid", "", "28013", "España"),
         {"Calle Mayor 5", "3º B", "28013 Madrid", "España"}},
        {"GB: the flat above the street",
         Adr("", "Flat 3", "27 Gloucester Road", "London", "", "SW7 4PL", "United Kingdom"),
         {"Flat 3", "27 Gloucester Road", "London", "SW7 4PL", "United Kingdom"}},
        {"an Apple X-ABADR code loses to a written country it disagrees with",
         Adr("", "", "Friedrichstraße 43", "Berlin", "", "10117", "Deutschland", "us"),
         {"Friedrichstraße 43", "10117 Berlin", "Deutschland"}},
        {"a country written in Polish",
         Adr("", "", "Unter den Linden 1", "Berlin", "", "10117", "Niemcy"),
         {"Unter den Linden 1", "10117 Berlin", "Niemcy"}},
        {"a country written in Thai",
         Adr("", "", "1 ถนนสีลม", "บางรัก", "กรุงเทพมหานคร", "10500", "ประเทศไทย"),
         {"1 ถนนสีลม", "บางรัก", "กรุงเทพมหานคร 10500", "ประเทศไทย"}},
        {"JP without a postcode: no lone 〒",
         Adr("", "", "丸の内1-9-1", "千代田区", "東京都", "", "日本"),
         {"東京都千代田区", "丸の内1-9-1", "日本"}},
    };
    // SCOPED_TRACE puts the case name on any failure in this pass. EXPECT_EQ keeps going, so one
    // failing country does not hide the others.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddressLines(c.address), c.expected);
    }
}

// An address with nothing in it gives no lines, even when a CC code picks a layout.
TEST(AddressFormat, EmptyAddressGivesNoLines)
{
    EXPECT_TRUE(AddressLines(PostalAddress()).isEmpty());
    EXPECT_TRUE(AddressLines(Adr("", "", "", "", "", "", "", "DE")).isEmpty());
    // The flag starts true, so the false read back shows that AddressLines writes it even for an
    // empty result.
    bool joined = true;
    EXPECT_TRUE(AddressLines(PostalAddress(), 5, &joined).isEmpty());
    EXPECT_FALSE(joined);
}

// The layout table must match CountryLayoutCodes exactly. The list is compared after sorting, so
// CountryLayoutCodes has to return its codes sorted, with one code per row.
TEST(AddressFormat, EveryRowOfTheTableParses)
{
    // The table is read from the source tree through the source-directory macro, not from the
    // build output.
    QFile file(QStringLiteral(QUORLIN_SOURCE_DIR "/core/address/address-formats.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList codes;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        // Lines starting with '#' and blank lines are not rows. The first tab-separated field of
        // every other line is its code.
        if (!line.startsWith(QLatin1Char('#')) && !line.trimmed().isEmpty())
            codes.append(line.section(QLatin1Char('\t'), 0, 0));
    }
    codes.sort();
    // The lower bound catches a table that was read empty or cut short. Such a table would
    // otherwise match an equally short code list.
    EXPECT_GE(codes.size(), 240);
    EXPECT_EQ(address::CountryLayoutCodes(), codes);
}

// Runs one made-up address through every layout. An unknown country name with a known code still
// uses that code's layout.
TEST(AddressFormat, EveryCountryWritesTheStreetAndTheCountryOnce)
{
    for (const QString& code : address::CountryLayoutCodes()) {
        SCOPED_TRACE(code.toStdString());
        // The region is empty, so no layout can drop the street or the country in favour of a
        // region line.
        const QStringList lines = AddressLines(Adr("", "", "Street 1", "City", "", "123", "Countryland", code));
        // Guinea and Côte d'Ivoire write the street and the city on one line.
        EXPECT_EQ(lines.filter(QStringLiteral("Street 1")).size(), 1) << ::testing::PrintToString(lines);
        // The country is counted by exact line. The street is counted by lines that contain it,
        // because some layouts share its line with the city.
        EXPECT_EQ(lines.count(QStringLiteral("Countryland")), 1) << ::testing::PrintToString(lines);
    }
}

// An empty result means "no single country". The cases "Congo", "European Union", "World",
// punctuation and the empty string must all give it rather than a guess.
TEST(CountryCodeFor, KnowsTheNamesPeopleWrite)
{
    const struct {
        const char* name;
        const char16_t* country;
        const char* code;
    } cases[] = {
        {"English name", u"Germany", "DE"},
        {"native name", u"Deutschland", "DE"},
        {"upper case", u"GERMANY", "DE"},
        {"surrounding spaces", u"  France ", "FR"},
        {"alpha-2 code, lower case", u"us", "US"},
        {"alpha-2 code", u"DE", "DE"},
        {"USA", u"USA", "US"},
        {"U.S.A. with dots", u"U.S.A.", "US"},
        {"US", u"US", "US"},
        {"formal name", u"United States of America", "US"},
        {"UK", u"UK", "GB"},
        {"Great Britain", u"Great Britain", "GB"},
        {"England", u"England", "GB"},
        {"English name of GB", u"United Kingdom", "GB"},
        {"Nederland", u"Nederland", "NL"},
        {"leading article", u"The Netherlands", "NL"},
        {"España with its tilde", u"España", "ES"},
        {"España without", u"Espana", "ES"},
        {"Brasil", u"Brasil", "BR"},
        {"Japanese", u"日本", "JP"},
        {"full-width Latin letters", u"Ｊａｐａｎ", "JP"},
        {"simplified Chinese", u"中国", "CN"},
        {"traditional Chinese", u"中國", "CN"},
        {"Korean", u"대한민국", "KR"},
        {"Hebrew", u"ישראל", "IL"},
        {"Arabic", u"مصر", "EG"},
        {"Russian", u"Россия", "RU"},
        {"umlaut dropped", u"Osterreich", "AT"},
        {"umlaut kept", u"Österreich", "AT"},
        {"typographic apostrophe", u"Côte d’Ivoire", "CI"},
        {"plain apostrophe, capitals, no accent", u"COTE D'IVOIRE", "CI"},
        {"Swiss names in three languages", u"Suisse", "CH"},
        {"Svizzera", u"Svizzera", "CH"},
        {"México", u"México", "MX"},
        {"Türkiye", u"Türkiye", "TR"},
        {"UAE", u"U.A.E.", "AE"},
        {"Hong Kong", u"Hong Kong SAR", "HK"},
        {"South Korea", u"South Korea", "KR"},
        {"Czech Republic", u"Czech Republic", "CZ"},
        {"unknown", u"Atlantis", ""},
        {"empty", u"", ""},
        {"punctuation only", u"--", ""},
        {"a name two countries share", u"Congo", ""},
        {"a grouping, not a country", u"European Union", ""},
        {"Thai, as written at home", u"ประเทศไทย", "TH"},
        {"Thai, short", u"ไทย", "TH"},
        {"Polish name of Germany", u"Niemcy", "DE"},
        {"French name of Germany", u"Allemagne", "DE"},
        {"Polish name of Spain", u"Hiszpania", "ES"},
        {"Japanese name of Thailand", u"タイ王国", "TH"},
        {"the world", u"World", ""},
    };
    // Names are kept as UTF-16 literals and read with fromUtf16, so the non-Latin names reach
    // CountryCodeFor as written. The expected codes are plain ASCII.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountryCodeFor(QString::fromUtf16(c.country)), QString::fromLatin1(c.code));
    }
}

// Round trip over Qt's territory list: every English territory name Qt gives must map back to Qt's
// own code for it.
TEST(CountryCodeFor, KnowsEveryTerritoryQtNamesInEnglish)
{
    int checked = 0;
    // Territory 0 is QLocale::AnyTerritory, so counting starts at 1.
    for (int t = 1; t <= int(QLocale::LastTerritory); ++t) {
        const auto territory = QLocale::Territory(t);
        const QString code = QLocale::territoryToCode(territory);
        // Codes that are not two letters are skipped, and so are EU, EZ, UN and QO. These are
        // regions or groupings, which CountryCodeFor reports as no country.
        if (code.size() != 2 || code == QLatin1String("EU") || code == QLatin1String("EZ")
            || code == QLatin1String("UN") || code == QLatin1String("QO"))
            continue;
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(CountryCodeFor(QLocale::territoryToString(territory)), code);
        ++checked;
    }
    // This makes sure the loop really checked most territories and did not skip nearly all of
    // them.
    EXPECT_GT(checked, 240);
}

// Four street lines, a city line and the country: six lines.
PostalAddress LongAddress()
{
    // The street holds two lines separated by "\n", so AddressLines splits it into two of the four
    // street lines.
    return Adr("PO Box 7", "c/o Front Desk", "Building 4\nFloor 2", "Boston", "MA", "02110", "USA");
}

// Sets the home country for one test and puts back the one before.
class HomeCountryScope {
public:
    // The current home country is read before it is replaced, so the destructor can put it back.
    explicit HomeCountryScope(const QString& country) : m_before(address::HomeCountry())
    {
        address::SetHomeCountry(country);
    }
    // The destructor also runs when an ASSERT leaves the test early, so a failed case does not
    // leak its home country into later tests.
    ~HomeCountryScope() { address::SetHomeCountry(m_before); }

private:
    QString m_before;
};

// An address without a country is in the run's country, unless it plainly
// is not.
TEST(AddressFormat, AnAddressWithoutACountryIsInTheHomeCountry)
{
    // Each case gives a home country, an address with no country written, and the lines expected
    // under that home country.
    const struct {
        const char* name;
        const char* home;
        PostalAddress address;
        QStringList expected;
    } cases[] = {
        {"a US address under en_US", "US", Adr("", "", "100 Main St", "Springfield", "IL", "62701", ""),
         {"100 Main St", "Springfield, IL 62701"}},
        {"the same under de_DE: its state says it is not German, the neutral order", "DE",
         Adr("", "", "100 Main St", "Springfield", "IL", "62701", ""), {"100 Main St", "62701 Springfield", "IL"}},
        {"a German address under de_DE", "DE", Adr("", "", "Hauptstraße 5", "Berlin", "", "10115", ""),
         {"Hauptstraße 5", "10115 Berlin"}},
        {"an address in Japanese under en_US: its script says otherwise", "US",
         Adr("", "", "丸の内1-9-1", "千代田区", "東京都", "100-0005", ""), {"丸の内1-9-1", "100-0005 千代田区", "東京都"}},
        {"an address in Japanese under ja_JP", "JP", Adr("", "", "丸の内1-9-1", "千代田区", "東京都", "100-0005", ""),
         {"〒100-0005", "東京都千代田区", "丸の内1-9-1"}},
        {"no home country: the neutral order", "", Adr("", "", "100 Main St", "Springfield", "IL", "62701", ""),
         {"100 Main St", "62701 Springfield", "IL"}},
        {"a written country wins over the home country", "US",
         Adr("", "", "Hauptstraße 5", "Berlin", "", "10115", "Germany"), {"Hauptstraße 5", "10115 Berlin", "Germany"}},
    };
    // The scope is built inside the loop, so each case sets its own home country and restores the
    // previous one before the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HomeCountryScope home(QString::fromLatin1(c.home));
        EXPECT_EQ(AddressLines(c.address), c.expected);
    }
}

// Each locale string must give its two-letter territory. The encoding after '.' and the modifier
// after '@' do not matter. "C", "POSIX", a bare language or an empty string give no country.
TEST(AddressFormat, HomeCountryComesFromTheLocaleOrIsSet)
{
    const struct {
        const char* locale;
        const char* code;
    } cases[] = {
        {"de_DE.UTF-8", "DE"}, {"en_US", "US"}, {"sr_RS@latin", "RS"}, {"pt_BR.utf8@euro", "BR"},
        {"C", ""}, {"C.UTF-8", ""}, {"POSIX", ""}, {"en", ""}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(address::LocaleCountry(QString::fromLatin1(c.locale)), QString::fromLatin1(c.code)) << c.locale;

    // Starts this test from no home country, and restores the real one at the end, because the
    // loop below calls SetHomeCountry directly.
    const HomeCountryScope before(QString());
    for (const auto& [set, code] : {std::pair{"fr", "FR"}, std::pair{"Deutschland", "DE"}, std::pair{"Atlantis", ""},
                                    std::pair{"", ""}}) {
        // SetHomeCountry takes a code in either case or a country name, and stores the code. An
        // unknown name or an empty string leaves no home country.
        address::SetHomeCountry(QString::fromUtf8(set));
        EXPECT_EQ(address::HomeCountry(), QString::fromLatin1(code)) << set;
    }
}

// One fitting example: an address, a line limit, the lines expected, and whether anything had to
// be joined.
struct FitCase {
    const char* name;
    PostalAddress address;
    int maxLines;
    QStringList expected;
    bool joined;
};

// LongAddress has six lines. A limit of 5 joins the two top street lines, a limit of 4 joins the
// remaining street lines as a pair too, and a limit of 3 joins the pairs. Below that, the city
// line joins the street, and the country joins last.
TEST(AddressFormat, FitsIntoFewerLinesByJoiningTheLeastImportantFirst)
{
    const PostalAddress gb = Adr("", "", "Exhibition Road", "London", "", "SW7 2DD", "United Kingdom");
    // Korea writes the street between the city and the postcode.
    const PostalAddress kr = Adr("", "", "세종대로 110", "중구", "서울특별시", "04524", "대한민국");
    const FitCase cases[] = {
        {"fits already", LongAddress(), 6,
         {"PO Box 7", "c/o Front Desk", "Building 4", "Floor 2", "Boston, MA 02110", "USA"}, false},
        {"one too many: the top two street lines join", LongAddress(), 5,
         {"PO Box 7, c/o Front Desk", "Building 4", "Floor 2", "Boston, MA 02110", "USA"}, true},
        {"two too many: street lines pairwise", LongAddress(), 4,
         {"PO Box 7, c/o Front Desk", "Building 4, Floor 2", "Boston, MA 02110", "USA"}, true},
        {"three too many: the pairs join", LongAddress(), 3,
         {"PO Box 7, c/o Front Desk, Building 4, Floor 2", "Boston, MA 02110", "USA"}, true},
        {"two lines: the country stays alone", LongAddress(), 2,
         {"PO Box 7, c/o Front Desk, Building 4, Floor 2, Boston, MA 02110", "USA"}, true},
        {"one line: everything", LongAddress(), 1,
         {"PO Box 7, c/o Front Desk, Building 4, Floor 2, Boston, MA 02110, USA"}, true},
        {"no limit below 1", LongAddress(), 0,
         {"PO Box 7", "c/o Front Desk", "Building 4", "Floor 2", "Boston, MA 02110", "USA"}, false},
        {"city and postcode lines join once the street is one line", gb, 3,
         {"Exhibition Road", "London, SW7 2DD", "United Kingdom"}, true},
        {"lines of different kinds join only as a last resort", kr, 3,
         {"대한민국", "서울특별시 중구, 세종대로 110", "04524"}, true},
        {"Japanese: the street lines at the bottom join first",
         Adr("", "", "丸の内1-9-1\n丸の内ビル", "千代田区", "東京都", "100-0005", "日本"), 4,
         {"〒100-0005", "東京都千代田区", "丸の内1-9-1, 丸の内ビル", "日本"}, true},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag starts as the opposite of the expected value, so a pass proves that
        // AddressLines wrote it rather than leaving it untouched.
        bool joined = !c.joined;
        EXPECT_EQ(AddressLines(c.address, c.maxLines, &joined), c.expected);
        EXPECT_EQ(joined, c.joined);
    }
}

// Property check: at any limit, fitting only merges neighbouring lines with ", ". It never loses,
// repeats or reorders text.
TEST(AddressFormat, FittingDropsNothingAndKeepsTheOrder)
{
    const PostalAddress addresses[] = {
        LongAddress(),
        Adr("PO Box 1", "Suite 2", "Line 3\nLine 4\nLine 5", "Budapest", "", "1132", "Magyarország"),
        Adr("", "", "丸の内1-9-1\n丸の内ビル\n3階", "千代田区", "東京都", "100-0005", "日本"),
        Adr("", "", "Line 1\nLine 2\nLine 3", "Mitte\nBerlin", "", "10117", ""),
    };
    for (const PostalAddress& address : addresses) {
        const QStringList full = AddressLines(address);
        // Runs every limit from 1 to one past the full count. For the six-line LongAddress that is
        // 1 to 7, and at 6 and 7 nothing may be joined.
        for (int maxLines = 1; maxLines <= full.size() + 1; ++maxLines) {
            SCOPED_TRACE(::testing::PrintToString(full) + " in " + std::to_string(maxLines));
            bool joined = false;
            const QStringList fitted = AddressLines(address, maxLines, &joined);
            EXPECT_LE(fitted.size(), maxLines);
            // The full layout joined by ", " must equal the fitted one joined the same way. This
            // holds only if each merge used exactly ", ", in order.
            EXPECT_EQ(fitted.join(QStringLiteral(", ")), full.join(QStringLiteral(", ")));
            // The flag is true exactly when the unlimited layout had more lines than the limit.
            EXPECT_EQ(joined, full.size() > maxLines);
        }
    }
}

// A null flag pointer is allowed. The six lines of LongAddress still fit into five without
// anywhere to report the join.
TEST(AddressFormat, JoinedFlagIsOptional)
{
    EXPECT_EQ(AddressLines(LongAddress(), 5, nullptr).size(), 5);
}

}  // namespace
