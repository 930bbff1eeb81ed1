// One poll tick over 100 000 registered value records.

#include "passpstore.h"
#include "pollinggroups.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <vector>

namespace {

constexpr int Groups = 50;
constexpr int AnalogPerGroup = 1000;
constexpr int DigitPerGroup = 1000;
constexpr int RecordCount = 100'000;

void fillStore(TPasspStore &store)
{
    store.InitPasspStore();
    for (int g = 1; g <= Groups; ++g) {
        auto group = std::make_unique<TConnectInfo>();
        group->Id = g;
        for (int i = 1; i <= AnalogPerGroup; ++i) {
            auto p = std::make_unique<TAnalogParamInfo>();
            p->ID = std::uint16_t(i);
            p->State = std::uint8_t(i % 50 == 0 ? PasspStateBadValue : i % 5);
            p->Value = float(i) * 0.5f;
            p->Timestamp = 133'000'000'000'000'000ULL + std::uint64_t(i);
            group->AnalogPassportsList.push_back(std::move(p));
        }
        for (int i = 1; i <= DigitPerGroup; ++i) {
            auto p = std::make_unique<TDigitParamInfo>();
            p->ID = std::uint16_t(i);
            p->Value = std::uint8_t(i & 1);
            group->DigitPassportsList.push_back(std::move(p));
        }
        store.AddConnectInfo(std::move(group));
    }
}

void BM_PollTick(benchmark::State &state)
{
    TPasspStore store;
    fillStore(store);
    TPollingGroupList list(store);
    list.create();
    const int h = list.CreatePollingGroup(500, 0, {}, {});
    list.StopPollingGroup(h);
    std::vector<TPassp> records(RecordCount);
    for (int i = 0; i < RecordCount; ++i) {
        // Every passport of the store twice, as several mnemos would register them.
        const int n = i % (Groups * (AnalogPerGroup + DigitPerGroup));
        const int group = 1 + n / (AnalogPerGroup + DigitPerGroup);
        const int k = n % (AnalogPerGroup + DigitPerGroup);
        const bool analog = k < AnalogPerGroup;
        const int id = 1 + (analog ? k : k - AnalogPerGroup);
        records[i].Head = TPasspHead::make(0, analog ? PasspTypeAnalog : PasspTypeDigit,
                                           std::uint8_t(group), std::uint16_t(id));
        if (list.AddParamToPollingGroup(h, &records[i]) < 0)
            state.SkipWithError("record refused");
    }
    TPollingGroup *group = list.group(h);
    for (auto _ : state) {
        group->Poll();
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
    state.counters["ns_per_record"] =
        benchmark::Counter(double(state.iterations()) * RecordCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    list.destroy();
}
BENCHMARK(BM_PollTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
