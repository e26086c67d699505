// Choosing contacts (batch::ContactFilter) over 100,000 generated contacts:
// matching a term against every card's name, organisation and e-mail, and
// picking positions. Both must stay well under a second for the whole run.
#include "batch/ContactFilter.h"
#include "vcard/VCardReader.h"

#include "VCardGenerator.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kContacts = 100000;

// The contacts, read once from generated vCards (without photos: the
// filter never looks at them).
const std::vector<contacts::Contact>& Contacts()
{
    static const std::vector<contacts::Contact> contacts = [] {
        bench::VCardGenerator generator;
        QByteArray file;
        for (int i = 0; i < kContacts; ++i)
            file += generator.Next(false);
        std::vector<contacts::Contact> read;
        read.reserve(kContacts);
        vcard::ReadVCardBytes(file, QStringLiteral("bench.vcf"), [&](contacts::ContactReading&& r, qsizetype, qsizetype) {
            read.push_back(std::move(r.contact));
            return true;
        });
        return read;
    }();
    return contacts;
}

void RunFilter(benchmark::State& state, const batch::ContactFilter& filter)
{
    const std::vector<contacts::Contact>& contacts = Contacts();
    for (auto _ : state) {
        qsizetype accepted = 0;
        for (size_t i = 0; i < contacts.size(); ++i)
            accepted += filter.Accepts(qsizetype(i + 1), contacts[i]) ? 1 : 0;
        benchmark::DoNotOptimize(accepted);
        state.counters["accepted"] = double(accepted);
    }
    state.counters["contacts"] = double(contacts.size());
    state.SetItemsProcessed(state.iterations() * qint64(contacts.size()));
}

void BM_MatchOver100kContacts(benchmark::State& state)
{
    batch::ContactFilter filter;
    filter.AddTerm(QStringLiteral("muller"), nullptr);
    filter.AddTerm(QStringLiteral("ACME"), nullptr);
    RunFilter(state, filter);
}
BENCHMARK(BM_MatchOver100kContacts)->Unit(benchmark::kMillisecond);

void BM_SelectOver100kContacts(benchmark::State& state)
{
    batch::ContactFilter filter;
    filter.AddPositions(QStringLiteral("1,4,7-9,100-5000,20000-20100,99999"), nullptr);
    for (int i = 30000; i < 90000; i += 7)
        filter.AddRange(i, i);
    RunFilter(state, filter);
}
BENCHMARK(BM_SelectOver100kContacts)->Unit(benchmark::kMillisecond);

}  // namespace
