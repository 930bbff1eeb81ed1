// Call-up of a mnemo of real PhaseHist objects through the program's own
// loader (load, show, first values, first paint) at 200, 2 000 and 20 000
// objects, against the bare parse of the same file (ratio_to_parse pairs
// every call-up with a parse of its own), with the memory the mnemo holds
// per object; and the program at rest with such a mnemo up.

#include "mnemobind.h"
#include "mnemofile.h"
#include "mobpl.h"
#include "moclasses.h"
#include "passpstore.h"
#include "pollinggroups.h"
#include "sxcontrolhost.h"
#include "sxutils.h"
#include "widgetbench.h"

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollArea>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

using namespace scopix;

namespace {

constexpr int Passports = 150;
constexpr int PerRow = 50;
constexpr int CellWidth = 30;
constexpr int CellHeight = 110;

QUuid MnemoIdFor(int objects)
{
    return QUuid(0xBE4C0000u + std::uint32_t(objects), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 1);
}

class Shell : public TNullMnemoShell
{
public:
    QScrollArea *box = nullptr;
    const TMnemo *current = nullptr;
    QStringList errors;
    QString folder;

    TMnemoProjectOptions Options() const override
    {
        TMnemoProjectOptions o;
        o.ProjectFolder = folder;
        return o;
    }
    bool IsCurrent(const TMnemo *m) const override { return m == current; }
    QScrollArea *ScrollBox() const override { return box; }
    void ShowLoadErrors(const TMnemo &, const QStringList &e) override { errors << e; }
};

// The program's package folder, class list and passports, made once.
struct World
{
    QString root = QDir::tempPath() + QStringLiteral("/scopix-bench-callup-") +
                   QString::number(qApp->applicationPid());
    T_SXControl host;
    TPasspStore store;
    TPollingGroupList polling{store};
    Shell shell;
    TMnemoEnv env;
    QScrollArea box;
    QWidget sheet;
    bool ok = false;

    World()
    {
        const QString packages = root + QStringLiteral("/Scopix");
        QDir(root).removeRecursively();
        QDir().mkpath(packages + QStringLiteral("/Mnemos"));
        if (!QFile::copy(QStringLiteral(PHASEHIST_PACKAGE),
                         packages + QStringLiteral("/PhaseHist.bpl")))
            return;
        SetMOPackageFolder(packages);
        SetMOHostControl(&host);
        LoadMOClassList(false);
        store.InitPasspStore();
        auto g = std::make_unique<TConnectInfo>();
        g->Id = 1;
        g->OPCServer = QStringLiteral("Нет");
        for (int id = 1; id <= Passports; ++id) {
            auto a = std::make_unique<TAnalogParamInfo>();
            a->ID = std::uint16_t(id);
            a->Value = float(id);
            g->AnalogPassportsList.push_back(std::move(a));
        }
        store.AddConnectInfo(std::move(g));
        polling.create();
        shell.folder = root;
        shell.box = &box;
        env = ProgramMnemoEnv(shell);
        env.Polling = &polling;
        box.setWidget(&sheet);
        box.resize(1280, 1024);
        box.show();
        ok = WorkingMOClassList().FindByID(sx::Guid("{39B3D45A-A153-4FB1-9747-75F8880D8871}"));
    }
    ~World()
    {
        box.takeWidget();
        ReleaseAllMOBPLs();
        WorkingMOClassList().Clear();
        SetMOHostControl(nullptr);
        QDir(root).removeRecursively();
    }

    QString MnemoPath(int objects) const
    {
        return root + QStringLiteral("/Scopix/Mnemos/") + MnemoFileName(MnemoIdFor(objects));
    }

    // The file as the editor saves it: every stored property of every object.
    void WriteMnemo(int objects)
    {
        const int rows = (objects + PerRow - 1) / PerRow;
        QString xml;
        xml.reserve(objects * 900 + 1000);
        xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Mnemo ID=\"%1\">\n"
                              "  <Name>Нагрузка %2</Name>\n  <Comments/>\n"
                              "  <BkColor>12632256</BkColor>\n  <BkFileName/>\n"
                              "  <Engineering>false</Engineering>\n  <Width>%3</Width>\n"
                              "  <Height>%4</Height>\n  <StretchBk>false</StretchBk>\n"
                              "  <Scaleable>true</Scaleable>\n  <PopUp>false</PopUp>\n"
                              "  <Controls>\n")
                   .arg(sx::GuidToString(MnemoIdFor(objects)))
                   .arg(objects)
                   .arg(PerRow * CellWidth)
                   .arg(rows * CellHeight);
        for (int i = 0; i < objects; ++i) {
            const auto head = [&](int k) {
                return PasspHeadStr(TPasspHead::make(0, PasspTypeAnalog, 1,
                                                     std::uint16_t(1 + (i + k) % Passports)));
            };
            xml += QStringLiteral(
                       "    <Control ClassID=\"{39B3D45A-A153-4FB1-9747-75F8880D8871}\">\n"
                       "      <ID>%1</ID>\n      <Left>%2</Left>\n      <Top>%3</Top>\n"
                       "      <Width>24</Width>\n      <Height>102</Height>\n"
                       "      <Name>Гистограмма%4</Name>\n      <Properties>\n"
                       "        <Transparent>False</Transparent>\n"
                       "        <BkColor>15461355</BkColor>\n        <Border>True</Border>\n"
                       "        <BorderColor>0</BorderColor>\n        <PasspQuan>2</PasspQuan>\n"
                       "        <PasspHeadObj1>%5</PasspHeadObj1>\n"
                       "        <PasspHeadObj2>%6</PasspHeadObj2>\n"
                       "        <PasspHeadObj3>$00$00$00$0000</PasspHeadObj3>\n"
                       "        <PasspHeadObj4>$00$00$00$0000</PasspHeadObj4>\n"
                       "        <Color1>16748574</Color1>\n        <Color2>65535</Color2>\n"
                       "        <Color3>255</Color3>\n        <Color4>16777215</Color4>\n"
                       "        <MaxValue>300</MaxValue>\n        <ShowAlarms>False</ShowAlarms>\n"
                       "      </Properties>\n    </Control>\n")
                       .arg(sx::GuidToString(QUuid::createUuid()))
                       .arg((i % PerRow) * CellWidth)
                       .arg((i / PerRow) * CellHeight)
                       .arg(i + 1)
                       .arg(head(0), head(1));
        }
        xml += QStringLiteral("  </Controls>\n  <Groups/>\n</Mnemo>\n");
        QFile f(MnemoPath(objects));
        if (f.open(QIODevice::WriteOnly))
            f.write(xml.toUtf8());
    }
};

// Made in main, after the application and gone before it.
std::unique_ptr<World> world;

World &TheWorld()
{
    return *world;
}

// The file of that size, written at its first use.
const QString &FileFor(int objects)
{
    static std::map<int, QString> written;
    auto it = written.find(objects);
    if (it == written.end()) {
        TheWorld().WriteMnemo(objects);
        it = written.emplace(objects, TheWorld().MnemoPath(objects)).first;
    }
    return it->second;
}

void Sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(200)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
}

std::size_t ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE));
}

std::size_t HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Every timed step starts from the heap of a program at rest, which has
// given its free pages back: what a step finds left over by the one before
// (reused pages or pieces still to merge) would otherwise swing its time.
void FromRestingHeap(benchmark::State &state)
{
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

// Reading and parsing the file, and freeing the tree.
bool ParseOnce(const QString &path)
{
    QFile f(path);
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
        return false;
    benchmark::DoNotOptimize(doc.documentElement().firstChild());
    return true;
}

// Reading and parsing the file, nothing else.
void BM_ParseMnemoFile(benchmark::State &state)
{
    const QString &path = FileFor(int(state.range(0)));
    for (auto _ : state) {
        FromRestingHeap(state);
        if (!ParseOnce(path)) {
            state.SkipWithError("no file or parse failed");
            break;
        }
    }
    state.counters["file_kb"] = double(QFile(path).size()) / 1024;
}
BENCHMARK(BM_ParseMnemoFile)->Apply(Sizes);

// The objects' own share of the load: every Control element of the parsed
// file made into a placed object and read, without a mnemo around them.
void BM_LoadObjects(benchmark::State &state)
{
    World &w = TheWorld();
    const int objects = int(state.range(0));
    QFile f(FileFor(objects));
    QDomDocument doc;
    if (!w.ok || !f.open(QIODevice::ReadOnly) || !doc.setContent(&f)) {
        state.SkipWithError("no file or no package");
        return;
    }
    const QDomElement controls =
        doc.documentElement().firstChildElement(QStringLiteral("Controls"));
    for (auto _ : state) {
        auto host = std::make_unique<TMnemoObjectsHost>();
        int index = 0;
        for (QDomElement c = controls.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            host->LoadObject(c, index++);
        state.PauseTiming();
        if (host->Objects().Count() != objects)
            state.SkipWithError("objects missing");
        host.reset();
        state.ResumeTiming();
    }
    state.counters["per_object"] =
        benchmark::Counter(double(state.iterations()) * objects,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadObjects)->Apply(Sizes);

struct CallUp
{
    World &w;
    std::unique_ptr<TMnemo> mnemo;

    bool run(int objects)
    {
        mnemo = std::make_unique<TMnemo>(MnemoIdFor(objects), w.env, &w.sheet);
        w.shell.current = mnemo.get();
        if (!mnemo->ShowMnemo() || mnemo->ObjectCount() != objects)
            return false;
        w.sheet.resize(mnemo->size());
        for (int h : {mnemo->NormalGroup(), mnemo->FastGroup()})
            if (TPollingGroup *g = w.polling.group(h))
                g->Poll();
        mnemo->RefreshTick();
        // The first paint of what the scroll box shows.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return true;
    }
    void close()
    {
        w.shell.current = nullptr;
        mnemo.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The file written and the package there; the benchmark skipped otherwise.
bool ReadyFor(int objects, benchmark::State &state)
{
    FileFor(objects);
    if (!TheWorld().ok)
        state.SkipWithError("PhaseHist package not loaded");
    return TheWorld().ok;
}

void BM_CallUpMnemo(benchmark::State &state)
{
    const int objects = int(state.range(0));
    if (!ReadyFor(objects, state))
        return;
    World &w = TheWorld();
    // What one mnemo holds while it is up, measured outside the timed runs.
    CallUp c{w, {}};
    malloc_trim(0);
    const std::size_t rss0 = ResidentBytes(), heap0 = HeapBytes();
    if (!c.run(objects)) {
        state.SkipWithError(qPrintable(w.shell.errors.join('\n')));
        return;
    }
    const double rss = double(ResidentBytes()) - double(rss0);
    const double heap = double(HeapBytes()) - double(heap0);
    // Once the program has given the freed pages of the parse back.
    QEventLoop settle;
    QTimer::singleShot(MemoryTrimDelay + 200, &settle, &QEventLoop::quit);
    settle.exec();
    const double held = double(ResidentBytes()) - double(rss0);
    const double heapHeld = double(HeapBytes()) - double(heap0);
    const double buffer = double(c.mnemo->BackBuffer().sizeInBytes());
    c.close();
    // The bare parse beside every call-up, so that a slow spell of the
    // machine falls on both sides of the ratio.
    const QString &path = FileFor(objects);
    double parseNs = 0, callUpNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        QElapsedTimer t;
        t.start();
        if (!ParseOnce(path)) {
            state.SkipWithError("no file or parse failed");
            break;
        }
        parseNs += double(t.nsecsElapsed());
        malloc_trim(0);
        state.ResumeTiming();
        t.start();
        if (!c.run(objects)) {
            state.SkipWithError("mnemo did not load");
            break;
        }
        callUpNs += double(t.nsecsElapsed());
        state.PauseTiming();
        c.close();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["parse_ms"] =
        parseNs / 1e6 / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["ratio_to_parse"] = parseNs > 0 ? callUpNs / parseNs : 0;
    state.counters["rss_kb_per_object"] = rss / 1024 / objects;
    state.counters["rss_settled_kb_per_object"] = held / 1024 / objects;
    // At the first paint the parsed file is still held; it goes with the trim.
    state.counters["heap_kb_per_object"] = heap / 1024 / objects;
    state.counters["heap_settled_kb_per_object"] = heapHeld / 1024 / objects;
    // The mnemo-sized background buffer's share of it.
    state.counters["buffer_kb_per_object"] = buffer / 1024 / objects;
}
BENCHMARK(BM_CallUpMnemo)->Apply(Sizes);

// Counts the paints of the on-screen objects and how long after the poll the
// last of them came.
class PaintWatch : public QObject
{
public:
    QElapsedTimer clock;
    qint64 polledAt = -1;
    qint64 lag = 0; // of the latest poll
    std::vector<qint64> lags;
    long paints = 0;

    void NextPoll()
    {
        if (polledAt >= 0)
            lags.push_back(lag);
        lag = 0;
        polledAt = clock.nsecsElapsed();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && polledAt >= 0) {
            ++paints;
            lag = std::max(lag, clock.nsecsElapsed() - polledAt);
        }
        return false;
    }
};

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The program at rest with the mnemo up: its own timers poll, every passport
// changes before every poll, and the box shows about 200 objects. Counters:
// the process's CPU share of one core, the on-screen objects, their paints
// per poll each (1 when every change is shown), the paints of all the others
// during the run, and the median and worst time from a poll to the last
// paint it caused (the refresh tick comes at most 10 ms after the poll and
// then hands the values to every object).
void BM_MnemoAtRest(benchmark::State &state)
{
    const int objects = int(state.range(0));
    if (!ReadyFor(objects, state))
        return;
    World &w = TheWorld();
    const QSize callUpBox = w.box.size();
    w.box.resize(620, 1120);
    CallUp c{w, {}};
    if (!c.run(objects)) {
        state.SkipWithError("mnemo did not load");
        return;
    }
    PaintWatch watch, offWatch;
    watch.clock.start();
    offWatch.clock.start();
    const QRect area = c.mnemo->VisibleArea();
    int onScreen = 0;
    for (int i = 0; i < c.mnemo->ObjectCount(); ++i) {
        QWidget *control = c.mnemo->Object(i)->Control();
        const bool on = control->geometry().intersects(area);
        control->installEventFilter(on ? &watch : &offWatch);
        onScreen += on;
    }
    int polls = 0;
    float step = 0;
    TPollingGroup *group = w.polling.group(c.mnemo->NormalGroup());
    group->OnBeforePoll = [&](quintptr) {
        step = step > 100 ? 0 : step + 1;
        TConnectInfo *info = w.store.GetConnectInfoByID(1);
        for (const auto &a : info->AnalogPassportsList)
            a->Value = float(a->ID) + step;
        watch.NextPoll();
        offWatch.polledAt = 0;
        ++polls;
    };
    QEventLoop loop;
    // At rest: past the one trim of memory after the call-up.
    QTimer::singleShot(MemoryTrimDelay + 200, &loop, &QEventLoop::quit);
    loop.exec();
    polls = 0;
    watch.paints = 0;
    watch.lags.clear();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double cpu0 = CpuSeconds();
        QElapsedTimer elapsed;
        elapsed.start();
        // Six polls of 500 ms and the paints of the last one.
        QTimer::singleShot(3100, &loop, &QEventLoop::quit);
        loop.exec();
        cpu += CpuSeconds() - cpu0;
        wall += double(elapsed.nsecsElapsed()) / 1e9;
    }
    group->OnBeforePoll = {};
    c.close();
    w.box.resize(callUpBox);
    state.counters["objects"] = objects;
    state.counters["on_screen"] = onScreen;
    state.counters["cpu_percent"] = wall > 0 ? 100 * cpu / wall : 0;
    state.counters["polls"] = polls;
    state.counters["paints_per_object_poll"] =
        polls && onScreen ? double(watch.paints) / polls / onScreen : 0;
    watch.NextPoll();
    std::sort(watch.lags.begin(), watch.lags.end());
    if (!watch.lags.empty()) {
        state.counters["median_lag_ms"] = double(watch.lags[watch.lags.size() / 2]) / 1e6;
        state.counters["worst_lag_ms"] = double(watch.lags.back()) / 1e6;
    }
    state.counters["off_screen_paints"] = double(offWatch.paints);
}
BENCHMARK(BM_MnemoAtRest)->Arg(2'000)->Arg(20'000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    SetUpMnemoPainting(); // as the program does
    scopix::bench::WidgetBenchmarks benchmarks(argc, argv);
    world = std::make_unique<World>();
    const int rc = benchmarks.Run();
    world.reset();
    return rc;
}
