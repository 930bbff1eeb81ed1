// The daemon's handling of what one connection sends: an input is a series of
// request frames (each a 2-byte big-endian length, then the frame) that one
// channel, over the demo's registration, answers in turn; then the connection
// ends. Each frame is also read as the hello's answer, the one thing the daemon
// reads from a peer it has not accepted. With SCOPIX_FUZZ_WRITE_SEEDS the target writes, from the
// demo, the sessions a client holds (server, groups, items, browse, server list).

#include "calllog.h"
#include "daemonchannel.h"
#include "hello.h"
#include "opctypes.h"
#include "protocol.h"
#include "serverregistry.h"
#include "simbackend.h"
#include "simconfig.h"

#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace scopix::opcda;
using namespace scopix::opcda::remote;

namespace {

constexpr int MaxFramesPerInput = 64;

std::shared_ptr<ServerRegistry> g_registry;
const QByteArray g_nonce(hello::kNonceBytes, '\x5a');
const QByteArray g_key(hello::kMinKeyBytes, '\x17');

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "frames_fuzz: %s\n", what);
    std::exit(1);
}

// One request: op, server id, then what args writes.
QByteArray Request(Op op, quint32 server, const std::function<void(WireWriter &)> &args = {})
{
    WireWriter w;
    w.u16(quint16(op)).u32(server);
    if (args)
        args(w);
    return w.take();
}

QByteArray Session(const QList<QByteArray> &frames)
{
    QByteArray out;
    for (const QByteArray &f : frames) {
        out.append(char(f.size() >> 8)).append(char(f.size() & 0xff));
        out.append(f);
    }
    return out;
}

// Server ids count from 1 in each connection; the group is the server's first.
void WriteSeeds(const QString &folder)
{
    const ServerRegistration &sim = g_registry->servers().value(0);
    sim::ServerConfig config;
    QString error;
    if (!sim::ParseServerConfig(sim.simulation, &config, &error))
        Fail("the demo's simulation config does not parse");
    const quint32 count = quint32(config.allLeaves.size());
    const QByteArray items = Request(Op::AddItems, 1, [&](WireWriter &w) {
        w.u32(1).u32(count);
        quint32 handle = 0;
        for (const auto &leaf : config.allLeaves)
            w.str(QString()).str(leaf->itemId).boolean(true).u32(++handle).u16(0);
    });
    const QByteArray write = Request(Op::Write, 1, [&](WireWriter &w) {
        w.u32(1).u32(count);
        for (quint32 handle = 1; handle <= count; ++handle) {
            w.u32(handle);
            WriteValue(w, {VT_R8, 42.5});
        }
    });
    const QByteArray create =
        Request(Op::CreateServer, 0, [&](WireWriter &w) { w.uuid(sim.clsid); });
    const QByteArray group = Request(Op::AddGroup, 1, [](WireWriter &w) {
        w.str(QStringLiteral("Группа")).boolean(true).u32(500).u32(7).f32(0).u32(0x419);
    });
    const auto browse = [](quint32 type, const QString &filter) {
        return Request(Op::BrowseItemIds, 1,
                       [&](WireWriter &w) { w.u32(type).str(filter).u16(0).u32(0); });
    };
    const QString firstItem =
        config.allLeaves.isEmpty() ? QString() : config.allLeaves.first()->itemId;

    const QList<QPair<QString, QList<QByteArray>>> sessions = {
        {QStringLiteral("server"),
         {create, Request(Op::GetStatus, 1), group, items,
          Request(Op::Advise, 1, [](WireWriter &w) { w.u32(1); }), write,
          Request(Op::Unadvise, 1, [](WireWriter &w) { w.u32(1).u32(1); }),
          Request(Op::RemoveGroup, 1, [](WireWriter &w) { w.u32(1).boolean(false); }),
          Request(Op::ReleaseServer, 1)}},
        {QStringLiteral("browse"),
         {create, Request(Op::QueryOrganization, 1), browse(OPC_BRANCH, QString()),
          Request(Op::ChangeBrowsePosition, 1,
                  [](WireWriter &w) { w.u32(OPC_BROWSE_DOWN).str(QStringLiteral("Boiler")); }),
          browse(OPC_LEAF, QStringLiteral("*")),
          Request(Op::GetItemId, 1, [](WireWriter &w) { w.str(QStringLiteral("Temperature")); }),
          browse(OPC_FLAT, QString()),
          Request(Op::GetItemProperties, 1,
                  [&](WireWriter &w) { w.str(firstItem).u32(4).u32(1).u32(2).u32(3).u32(100); })}},
        {QStringLiteral("serverlist"),
         {Request(Op::CreateServer, 0, [](WireWriter &w) { w.uuid(CLSID_OPCServerList); }),
          Request(Op::EnumClasses, 1,
                  [](WireWriter &w) { w.boolean(true).u32(1).uuid(CATID_OPCDAServer20).u32(0); }),
          Request(Op::GetClassDetails, 1, [&](WireWriter &w) { w.boolean(true).uuid(sim.clsid); }),
          Request(Op::CLSIDFromProgID, 1,
                  [&](WireWriter &w) { w.boolean(false).str(sim.progId); })}},
    };
    QDir().mkpath(folder);
    for (const auto &[name, frames] : sessions) {
        QFile f(folder + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(Session(frames)) < 0)
            Fail("cannot write a seed");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    scopix::fuzz::Init(argc, argv);
    qputenv("SCOPIX_OPC_CALL_TIMEOUT_MS", "1");
    scopix::fuzz::CopyDemoFile(QStringLiteral("opc/simulation.json"));
    const QString servers = scopix::fuzz::CopyDemoFile(QStringLiteral("opc/servers.json"));
    g_registry = std::make_shared<ServerRegistry>();
    if (!g_registry->load(servers) || g_registry->servers().isEmpty())
        Fail("the demo's server registration does not load");
    if (const QString seeds = scopix::fuzz::SeedFolder(); !seeds.isEmpty()) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        DaemonChannel channel(std::make_unique<SimDaemonBackend>(g_registry), WireLimits());
        channel.notify = [](const QByteArray &) {};
        channel.drop = [] {};
        size_t pos = 0;
        for (int n = 0; n < MaxFramesPerInput && pos + 2 <= size; ++n) {
            const size_t len = std::min(size - pos - 2, size_t(data[pos] << 8 | data[pos + 1]));
            pos += 2;
            const QByteArray frame(reinterpret_cast<const char *>(data + pos), qsizetype(len));
            (void)hello::CheckResponse(frame, g_nonce, g_key);
            (void)channel.handle(frame);
            pos += len;
        }
    }
    // Objects the servers gave up on go now, not at the end of the run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CallLog::clear();
    scopix::fuzz::EndInput();
    return 0;
}
