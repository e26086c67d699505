// Micro benchmarks of the address layout: one contact's address laid out
// as its country writes it, the country found from the name as written
// (the usual vCard 3.0 case) or from a CC code, and the fitting into five
// lines. The table and the name index are built before the timing starts.
#include "address/AddressFormat.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

const std::array<address::PostalAddress, 6>& Addresses()
{
    static const std::array<address::PostalAddress, 6> kAddresses{{
        {"", "", "8601 Six Forks Road, Suite 400", "Raleigh", "NC", "27613-3502", "United States", ""},
        {"", "", "Friedrich-Ebert-Allee 1", "Wiesbaden", "Hessen", "65185", "Deutschland", ""},
        {"", "", "Exhibition Road", "London", "Greater London", "SW7 2DD", "United Kingdom", ""},
        {"", "", "丸の内1-9-1", "千代田区", "東京都", "100-0005", "日本", ""},
        {"", "", "Av. Paulista, 1578", "São Paulo", "SP", "01310-200", "Brasil", ""},
        {"", "", "1 Ocean Way", "Poseidonia", "Deep Reach", "12345", "Atlantis", ""},
    }};
    return kAddresses;
}

const char* const kNames[] = {"US", "DE", "GB", "JP", "BR", "unknown"};

void Warm()
{
    benchmark::DoNotOptimize(address::AddressLines(Addresses()[0]));
}

void BM_AddressLines(benchmark::State& state)
{
    Warm();
    const address::PostalAddress& address = Addresses()[state.range(0)];
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(address::AddressLines(address));
}
BENCHMARK(BM_AddressLines)->DenseRange(0, 5);

void BM_AddressLinesByCode(benchmark::State& state)
{
    Warm();
    address::PostalAddress address = Addresses()[state.range(0)];
    address.countryCode = QStringList{"us", "de", "gb", "jp", "br"}[state.range(0)];
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(address::AddressLines(address));
}
BENCHMARK(BM_AddressLinesByCode)->DenseRange(0, 4);

void BM_AddressLinesFitted(benchmark::State& state)
{
    Warm();
    const address::PostalAddress address{"PO Box 7", "c/o Front Desk", "Building 4\nFloor 2", "Boston", "MA",
                                         "02110", "USA", ""};
    for (auto _ : state) {
        bool joined = false;
        benchmark::DoNotOptimize(address::AddressLines(address, 4, &joined));
    }
}
BENCHMARK(BM_AddressLinesFitted);

void BM_CountryCodeFor(benchmark::State& state)
{
    Warm();
    const QString name = Addresses()[state.range(0)].country;
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(address::CountryCodeFor(name));
}
BENCHMARK(BM_CountryCodeFor)->DenseRange(0, 5);

}  // namespace
