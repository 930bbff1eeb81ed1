// Loading and showing a mnemo of 2 000 test objects, and one refresh pass
// over them after both polling groups delivered.

#include "mnemofixture.h"
#include "widgetbench.h"

#include <QDir>

#include <benchmark/benchmark.h>

using namespace scopix;

namespace {

constexpr int ObjectCount = 2000;
const QUuid MnemoID = sx::Guid("{BE4C0000-0000-4000-8000-000000000001}");

// Each object shows one of 150 analog passports in the normal group, every
// tenth one also one of them in the fast group, so the 2 000 objects share
// 150 records as on a real scheme.
void Prepare(mtest::World &world)
{
    for (int g = 1; g <= 2; ++g)
        for (int id = 4; id <= 150; ++id) {
            auto a = std::make_unique<TAnalogParamInfo>();
            a->ID = std::uint16_t(id);
            world.store.GetConnectInfoByID(g)->AnalogPassportsList.push_back(std::move(a));
        }
    std::vector<mtest::StoredObject> objects;
    for (int i = 0; i < ObjectCount; ++i) {
        const QString name = QStringLiteral("O%1").arg(i);
        mtest::StoredObject o{name, double(i % 50) * 30, double(i / 50) * 20, 25, 15};
        objects.push_back(o);
        mtest::Behaviour &b = world.factory.behaviours[name];
        b.passps.push_back({mtest::World::Analog(1 + i % 2, 1 + i % 150), 0});
        if (i % 10 == 0)
            b.passps.push_back({mtest::World::Analog(1, 1 + i % 150), 1});
    }
    world.WriteMnemo(MnemoID, objects, 1600, 1200);
}

QString Folder(const char *name)
{
    return QDir::tempPath() + QStringLiteral("/scopix-bench-") + QString::fromLatin1(name);
}

void BM_LoadAndShowMnemo(benchmark::State &state)
{
    mtest::World world(Folder("load"));
    world.factory.log = nullptr;
    Prepare(world);
    for (auto _ : state) {
        auto mnemo = world.MakeMnemo(MnemoID);
        world.shell.current = mnemo.get();
        if (!mnemo->ShowMnemo())
            state.SkipWithError("mnemo did not load");
        benchmark::DoNotOptimize(mnemo->RecordCount());
        state.PauseTiming();
        mnemo.reset();
        world.factory.made.clear();
        state.ResumeTiming();
    }
    state.counters["objects"] = ObjectCount;
}
BENCHMARK(BM_LoadAndShowMnemo)->Unit(benchmark::kMillisecond);

void BM_RefreshPass(benchmark::State &state)
{
    mtest::World world(Folder("refresh"));
    world.factory.log = nullptr;
    Prepare(world);
    auto mnemo = world.MakeMnemo(MnemoID);
    world.shell.current = mnemo.get();
    if (!mnemo->ShowMnemo())
        state.SkipWithError("mnemo did not load");
    for (auto _ : state) {
        mnemo->SetNewData(true);
        mnemo->SetNewData(false);
        mnemo->RefreshTick();
    }
    state.counters["records"] = mnemo->RecordCount();
}
BENCHMARK(BM_RefreshPass)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return scopix::bench::WidgetBenchmarks(argc, argv).Run();
}
