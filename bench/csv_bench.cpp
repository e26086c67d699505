// Reading contacts from CSV against reading the same contacts from vCards:
// 10,000 generated contacts without photos, once as one vCard file and once
// as one CSV file of the columns that carry the same data. A CSV row is read
// by composing vCard properties and reading them with the vCard reader, so
// it must stay at least as fast per contact as the vCard it stands for.
#include "contacts/CsvReader.h"
#include "vcard/VCardReader.h"

#include "VCardGenerator.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kContacts = 10000;

struct Files {
    QByteArray vcard;
    QByteArray csv;
};

QByteArray CsvField(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

const Files& TheFiles()
{
    static const Files files = [] {
        Files made;
        bench::VCardGenerator generator;
        for (int i = 0; i < kContacts; ++i)
            made.vcard += generator.Next(false);
        made.csv = "Name,Given Name,Family Name,Organization,Job Title,E-mail Address,Business Phone,Home Phone,"
                   "Mobile Phone,Web Page,Business Street,Business City,Business State,Business Postal Code,"
                   "Business Country/Region,Home Street,Home City,Home Postal Code,Home Country/Region\r\n";
        vcard::ReadVCardBytes(made.vcard, QStringLiteral("bench.vcf"),
                              [&](contacts::ContactReading&& r, qsizetype, qsizetype) {
                                  const contacts::Contact& c = r.contact;
                                  const QStringList fields = {
                                      c.FormattedName(), c.StructuredName().given, c.StructuredName().family,
                                      c.Organization(), c.Title(), c.Emails().value(0),
                                      c.BusinessPhones().value(0), c.HomePhones().value(0), c.Mobile(),
                                      c.Urls().value(0), c.BusinessAddress1(), c.BusinessCity(), c.BusinessState(),
                                      c.BusinessPostal(), c.BusinessCountry(), c.HomeAddress1(), c.HomeCity(),
                                      c.HomePostal(), c.HomeCountry()};
                                  QByteArrayList row;
                                  for (const QString& field : fields)
                                      row.append(CsvField(field));
                                  made.csv += row.join(',') + "\r\n";
                                  return true;
                              });
        return made;
    }();
    return files;
}

void BM_ReadVCardContacts(benchmark::State& state)
{
    const QByteArray& bytes = TheFiles().vcard;
    for (auto _ : state) {
        qsizetype read = 0;
        vcard::ReadVCardBytes(bytes, QStringLiteral("bench.vcf"), [&](contacts::ContactReading&& r, qsizetype, qsizetype) {
            benchmark::DoNotOptimize(r.contact.FormattedName().size());
            ++read;
            return true;
        });
        state.counters["contacts"] = double(read);
    }
    state.SetItemsProcessed(state.iterations() * kContacts);
}
BENCHMARK(BM_ReadVCardContacts)->Unit(benchmark::kMillisecond);

void BM_ReadCsvContacts(benchmark::State& state)
{
    const QByteArray& bytes = TheFiles().csv;
    for (auto _ : state) {
        qsizetype read = 0;
        contacts::ReadCsvBytes(bytes, QStringLiteral("bench.csv"), [&](contacts::ContactReading&& r, qsizetype, qsizetype) {
            benchmark::DoNotOptimize(r.contact.FormattedName().size());
            ++read;
            return true;
        });
        state.counters["contacts"] = double(read);
    }
    state.SetItemsProcessed(state.iterations() * kContacts);
}
BENCHMARK(BM_ReadCsvContacts)->Unit(benchmark::kMillisecond);

}  // namespace
