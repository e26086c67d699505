#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Postal addresses laid out the way their country writes them. The layouts
// are data (address-formats.tsv, compiled in as a resource), read once on
// first use; every function here is safe to call from any thread and never
// fails: an address the table cannot place gets the neutral layout.
namespace address {

// One vCard ADR value, split into its components. Every member may be empty.
struct PostalAddress {
    QString postOfficeBox;   // vCard ADR component 1
    QString extended;        // component 2 (suite, apartment, c/o)
    QString street;          // component 3; may hold '\n' line breaks that must stay line breaks
    QString locality;        // component 4 (city)
    QString region;          // component 5 (state, province, prefecture)
    QString postcode;        // component 6
    QString country;         // component 7, as written ("USA", "Deutschland", "日本", "United Kingdom")
    QString countryCode;     // ISO 3166-1 alpha-2 from a vCard 4.0 CC parameter or Apple X-ABADR ("us", "DE"), may be empty
};

// ISO 3166-1 alpha-2 code (upper case) for a country as people write it, or
// empty when unknown. Knows every territory's English name and the names its
// own languages give it (from QLocale), the alpha-2 codes themselves ("de",
// "US"), and common variants ("USA", "U.S.A.", "UK", "Great Britain",
// "England", "Holland", "South Korea", "中國", "UAE", ...). Case, accents,
// spaces and punctuation do not count, nor a leading "The"
// ("the  netherlands" -> "NL", "COTE D'IVOIRE" -> "CI"). A name two
// territories share ("Congo") is unknown.
//
// Beyond these it knows every country's name in every language the
// iso-codes project translates them into (country-names.tsv: "Niemcy",
// "Allemagne", "ไทย"), searched for names the others do not know.
QString CountryCodeFor(QStringView country);

// The country of a locale name as the environment writes it
// ("de_DE.UTF-8", "sr_RS@latin", "en_US"): its territory's alpha-2 code,
// upper case; empty for "C", "POSIX" and names without a territory.
QString LocaleCountry(QStringView localeName);

// The country an address that names none is taken to be in (the sender's
// country, for a label's country line): the alpha-2 code set last by
// SetHomeCountry, else that of the first of LC_ALL, LC_ADDRESS and LANG
// that is set and not empty (LocaleCountry). Empty when none is known.
QString HomeCountry();
// Sets HomeCountry: an alpha-2 code or a country name CountryCodeFor knows;
// an empty or unknown one leaves addresses without a country with none.
void SetHomeCountry(const QString& country);

// The country an address is in: its written country when CountryCodeFor
// knows it (a written country wins over a disagreeing `countryCode`, which
// an exporter may have set from the phone's region), else `countryCode`
// (two letters, any case; anything longer is read as a country name). An
// address without either is in HomeCountry(), unless its letters are of a
// script no language of that country is written in, or it has a region
// and that country's layout has none (a US address under a German locale):
// then its country is unknown (empty).
QString AddressCountry(const PostalAddress& address);

// The address as its country writes it: one entry per line, no empty lines,
// each trimmed. The country is AddressCountry's.
// The country line is the `country` text as written, where the country's
// layout puts it (last, except first in Chinese and Korean script);
// it is omitted when `country` is empty, never made up from the code. The
// street block (PO box, extended address, street, each its own line) and the
// city, region and postcode follow the country's layout (the extended address
// after the street where the country writes it there: JP, KR, CN, TW, RU,
// PL, BR, ES, IT, ...); components it has no
// place for (a German region) are left out, and a region that repeats the
// city ("Berlin, Berlin") is written once. Where a country has a layout for
// Latin letters and one for its own script (JP, CN, KR, ...), the Latin one is
// used when every letter of the address outside its country is Latin. With no
// country, an unknown one, or one the table has no layout for, the neutral
// order: street block, "postcode city", region, country. A '\n' (or "\r\n")
// inside any component starts a new line. An empty address gives no lines.
// Lines never include the person's name or organisation.
QStringList AddressLines(const PostalAddress& address);

// The same lines fitted into at most `maxLines` lines (no limit when
// `maxLines` < 1). When there are more, neighbouring lines are joined with
// ", " so that nothing is dropped, the least important first, pairwise from
// the top (lines 1+2, then 3+4, ..., then again from the top):
//   1. the street-block lines (PO box, extended address, street lines);
//   2. the city, region and postcode lines;
//   3. any two neighbouring lines but the country (a layout that puts the
//      street between city and postcode, as Hungary's does, or a limit of 2);
//   4. the country too, only when `maxLines` is 1.
// `*joined` (when not null) is set to whether anything was joined.
QStringList AddressLines(const PostalAddress& address, int maxLines, bool* joined);

// The codes the layout table has a row for, sorted. Rows for countries the
// source gives no layout hold the neutral one; codes not listed get it too.
QStringList CountryLayoutCodes();

}  // namespace address
