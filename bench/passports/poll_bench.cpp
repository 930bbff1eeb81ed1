// One poll tick over 1 000 to 1 000 000 registered value records, against its
// floor: copying the same number of 24-byte records from scattered places.
// Both run at every size, so the ratio reads off one output.

#include "passpstore.h"
#include "pollinggroups.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

using namespace scopix;

namespace {

constexpr int PerGroup = 1000; // analog and discrete passports each

void Sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {1'000, 10'000, 100'000, 1'000'000})
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

void PerRecord(benchmark::State &state, std::int64_t records)
{
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["ns_per_record"] =
        benchmark::Counter(double(state.iterations()) * double(records),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// About half as many passports as records (one group of 2 000 at least):
// passports are registered twice or more, as several mnemos register the
// same ones.
int FillStore(TPasspStore &store, int records)
{
    const int groups = std::clamp(records / (4 * PerGroup), 1, MaxGroupID);
    store.InitPasspStore();
    for (int g = 1; g <= groups; ++g) {
        auto group = std::make_unique<TConnectInfo>();
        group->Id = g;
        for (int i = 1; i <= PerGroup; ++i) {
            auto p = std::make_unique<TAnalogParamInfo>();
            p->ID = std::uint16_t(i);
            p->State = std::uint8_t(i % 50 == 0 ? PasspStateBadValue : i % 5);
            p->Value = float(i) * 0.5f;
            p->Timestamp = 133'000'000'000'000'000ULL + std::uint64_t(i);
            group->AnalogPassportsList.push_back(std::move(p));
        }
        for (int i = 1; i <= PerGroup; ++i) {
            auto p = std::make_unique<TDigitParamInfo>();
            p->ID = std::uint16_t(i);
            p->Value = std::uint8_t(i & 1);
            group->DigitPassportsList.push_back(std::move(p));
        }
        store.AddConnectInfo(std::move(group));
    }
    return groups;
}

void BM_PollTick(benchmark::State &state)
{
    const int count = int(state.range(0));
    TPasspStore store;
    const int groups = FillStore(store, count);
    TPollingGroupList list(store);
    list.create();
    const int h = list.CreatePollingGroup(500, 0, {}, {});
    list.StopPollingGroup(h);
    std::vector<TPassp> records(static_cast<std::size_t>(count));
    const int passports = groups * 2 * PerGroup;
    for (int i = 0; i < count; ++i) {
        const int n = i % passports;
        const int group = 1 + n / (2 * PerGroup);
        const int k = n % (2 * PerGroup);
        const bool analog = k < PerGroup;
        const int id = 1 + (analog ? k : k - PerGroup);
        records[std::size_t(i)].Head = TPasspHead::make(
            0, analog ? PasspTypeAnalog : PasspTypeDigit, std::uint8_t(group), std::uint16_t(id));
        if (list.AddParamToPollingGroup(h, &records[std::size_t(i)]) < 0)
            state.SkipWithError("record refused");
    }
    TPollingGroup *group = list.group(h);
    group->Poll(); // the first tick after a store change resolves; measure the steady ones
    for (auto _ : state) {
        group->Poll();
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    PerRecord(state, count);
    list.destroy();
}
BENCHMARK(BM_PollTick)->Apply(Sizes);

// The floor: each 24-byte record copied from a source laid out in random order.
void BM_ScatteredCopy(benchmark::State &state)
{
    const auto count = std::size_t(state.range(0));
    std::vector<TPassp> source(count), target(count);
    for (std::size_t i = 0; i < count; ++i)
        std::memset(static_cast<void *>(&source[i]), int(i & 0xFF), sizeof(TPassp));
    std::vector<std::uint32_t> from(count);
    std::iota(from.begin(), from.end(), 0u);
    std::shuffle(from.begin(), from.end(), std::mt19937(17));
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(static_cast<void *>(&target[i]), &source[from[i]], sizeof(TPassp));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    PerRecord(state, std::int64_t(count));
}
BENCHMARK(BM_ScatteredCopy)->Apply(Sizes);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
