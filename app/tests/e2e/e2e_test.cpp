// The whole road of the demo: the program opens the demo project, connects to
// the simulation server, and the histograms of the start mnemo follow the
// simulated values on a real (virtual) X screen, grabbed from outside the
// program twice a second apart. Then the program closes itself with exit code
// 0 and its log holds no error line.
//
// The demo runs from a copy whose simulation pins Boiler.Level at 95 % (inside
// its alarm zone, above the 90 % border) and drives Boiler.Temperature with a
// quick ramp, so both checks are independent of when the test starts.

#include "daemonprocess.h"
#include "programcopy.h"
#include "qtgtest.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace scopix;

namespace {

using programtest::CopyTree;
using programtest::ReadBytes;

// Segment colours of the start mnemo's histograms and their empty track.
const QRgb LevelColor = qRgb(30, 144, 255);
const QRgb TemperatureColor = qRgb(230, 110, 20);
const QRgb PressureColor = qRgb(0, 160, 80);
const QRgb TrackColor = qRgb(235, 235, 235);
constexpr double PinnedLevel = 95.0; // percent of the full scale 100

const QString ErrorMark = QStringLiteral("Ошибка! - ");

// Sets a leaf of the simulation config by its dotted item ID.
bool PatchLeaf(QJsonArray &items, const QStringList &path, const QJsonObject &changes)
{
    for (int i = 0; i < items.size(); ++i) {
        QJsonObject o = items.at(i).toObject();
        if (o.value("name").toString() != path.first())
            continue;
        if (path.size() == 1) {
            for (auto it = changes.begin(); it != changes.end(); ++it)
                if (it.value().isNull())
                    o.remove(it.key());
                else
                    o.insert(it.key(), it.value());
        } else {
            QJsonArray children = o.value("items").toArray();
            if (!PatchLeaf(children, path.mid(1), changes))
                return false;
            o.insert("items", children);
        }
        items.replace(i, o);
        return true;
    }
    return false;
}

// Where one colour lies on a grabbed screen.
struct Bar
{
    QRect box;
    int pixels = 0;
    // In the middle column of the box: the coloured run and the track above it.
    int height = 0;
    int track = 0;
    double fill() const { return height + track > 0 ? double(height) / (height + track) : 0; }
};

Bar FindBar(const QImage &img, QRgb color)
{
    Bar b;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (color & 0xFFFFFF)) {
                b.box |= QRect(x, y, 1, 1);
                ++b.pixels;
            }
    }
    if (b.pixels == 0)
        return b;
    const int x = b.box.center().x();
    for (int y = b.box.top(); y <= b.box.bottom(); ++y)
        if ((img.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
            ++b.height;
    for (int y = b.box.top() - 1; y >= 0 && (img.pixel(x, y) & 0xFFFFFF) == (TrackColor & 0xFFFFFF);
         --y)
        ++b.track;
    return b;
}

class DemoRun : public ::testing::Test
{
protected:
    QString work = qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath());
    QString program = qEnvironmentVariable("SCOPIX_PROGRAM");
    QString demoSource = qEnvironmentVariable("SCOPIX_DEMO_DIR");
    QString demo = work + "/demo";
    // The program runs from a folder of its own, so that its log (beside it)
    // holds this run only, whatever other tests run at the same time.
    QString binDir = work + "/bin";
    QString logPath = binDir + "/ScopixOPC.log";
    QProcess xvfb;
    QString display;
    QProcess app;

    void SetUp() override
    {
        ASSERT_FALSE(program.isEmpty());
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
            QStandardPaths::findExecutable("import").isEmpty())
            GTEST_SKIP() << "needs Xvfb and ImageMagick's import (scripts/install-deps.sh)";
        QDir(demo).removeRecursively();
        QDir(work + "/run").removeRecursively();
        QDir().mkpath(work + "/run/instance");
        ASSERT_TRUE(CopyTree(demoSource, demo));
        PrivateProgram();
        PinSimulation();
        StartDisplay();
    }

    void TearDown() override
    {
        // A failed check must not leave the program running.
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
        if (xvfb.state() != QProcess::NotRunning) {
            xvfb.terminate();
            if (!xvfb.waitForFinished(3000))
                xvfb.kill();
            xvfb.waitForFinished();
        }
    }

    void PrivateProgram()
    {
        program = programtest::PrivateProgram(program, binDir);
        ASSERT_FALSE(program.isEmpty()) << binDir.toStdString();
    }

    void PinSimulation()
    {
        const QString path = demo + "/opc/simulation.json";
        QJsonObject config = QJsonDocument::fromJson(ReadBytes(path)).object();
        QJsonArray items = config.value("items").toArray();
        ASSERT_TRUE(PatchLeaf(items, {"Boiler", "Level"},
                              {{"generator", QJsonValue::Null}, {"value", PinnedLevel}}));
        ASSERT_TRUE(PatchLeaf(
            items, {"Boiler", "Temperature"},
            {{"generator",
              QJsonObject{{"kind", "ramp"}, {"min", 0}, {"max", 200}, {"periodMs", 8000}}}}));
        config.insert("items", items);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(config).toJson());
    }

    void StartDisplay()
    {
        int n = 100 + int(getpid() % 400);
        while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
               QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            ++n;
        display = QStringLiteral(":%1").arg(n);
        xvfb.setProgram(QStandardPaths::findExecutable("Xvfb"));
        xvfb.setArguments({display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        xvfb.setStandardOutputFile(QProcess::nullDevice());
        xvfb.setStandardErrorFile(QProcess::nullDevice());
        xvfb.start();
        ASSERT_TRUE(xvfb.waitForStarted());
        for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); ++i)
            QThread::msleep(50);
        ASSERT_TRUE(QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)));
    }

    // The program on the virtual display with a registry and folders of its
    // own; servers empty: no registration of its own. extra adds to (or
    // overrides) its environment.
    void StartProgram(const QStringList &args, int closeAfterMs, const QString &servers,
                      const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("SCOPIX_MESSAGES", "script");
        env.insert("SCOPIX_REGISTRY", work + "/run/program.reg");
        env.insert("SCOPIX_INSTANCE_DIR", work + "/run/instance");
        env.insert("XDG_DATA_HOME", work + "/run/xdg-data");
        env.insert("XDG_CONFIG_HOME", work + "/run/xdg-config");
        env.remove("SCOPIX_OPC_SERVERS");
        if (!servers.isEmpty())
            env.insert("SCOPIX_OPC_SERVERS", servers);
        env.insert("SCOPIX_CLOSE_AFTER_MS", QString::number(closeAfterMs));
        env.insert(extra);
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(program, args);
        ASSERT_TRUE(app.waitForStarted());
    }

    // The _NET_WM_NAME of every window on the display that has one.
    QStringList WindowTitles()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        const auto run = [&](const QString &tool, const QStringList &args) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QStandardPaths::findExecutable(tool), args);
            p.waitForFinished(10000);
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        static const QRegularExpression id(QStringLiteral("^\\s*(0x[0-9a-f]+) \""));
        static const QRegularExpression name(QStringLiteral("= \"(.*)\"$"));
        QStringList titles;
        for (const QString &line : run("xwininfo", {"-root", "-tree"}).split('\n')) {
            const auto m = id.match(line);
            if (!m.hasMatch())
                continue;
            const auto n =
                name.match(run("xprop", {"-id", m.captured(1), "_NET_WM_NAME"}).trimmed());
            if (n.hasMatch())
                titles << n.captured(1).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        }
        return titles;
    }

    QImage Grab(const QString &name)
    {
        const QString file = work + "/run/" + name + ".png";
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        p.setProcessEnvironment(env);
        p.start(QStandardPaths::findExecutable("import"), {"-window", "root", file});
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            return {};
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST_F(DemoRun, HistogramsFollowTheSimulationAndTheProgramClosesCleanly)
{
    // The project file is the first argument, as the program takes it.
    ASSERT_NO_FATAL_FAILURE(
        StartProgram({demo + "/Demo.sop", "-Log", "/nosound"}, 12000, demo + "/opc/servers.json"));

    // Values have arrived once the level bar stands at its pinned height.
    QImage first;
    Bar level;
    for (int i = 0; i < 40 && app.state() == QProcess::Running; ++i) {
        QThread::msleep(200);
        first = Grab("first");
        level = FindBar(first, LevelColor);
        if (level.fill() > 0.5)
            break;
    }
    ASSERT_FALSE(first.isNull()) << "no screen grab";
    ASSERT_GT(level.pixels, 0) << "the start mnemo's level histogram is not on the screen";
    QThread::msleep(1000);
    const QImage second = Grab("second");
    ASSERT_FALSE(second.isNull());

    // The level passport sits in its alarm zone (95 above the border 90): it is
    // still a valid value, drawn in its segment colour at its height, not the
    // error display.
    EXPECT_NEAR(level.fill(), PinnedLevel / 100, 0.02);
    EXPECT_NEAR(FindBar(second, LevelColor).fill(), PinnedLevel / 100, 0.02);

    // The ramping temperature moved its bar within the second (25 units/s on a
    // scale of 200); the pressure bar is there with some value.
    const Bar t1 = FindBar(first, TemperatureColor);
    const Bar t2 = FindBar(second, TemperatureColor);
    ASSERT_GT(t1.pixels + t2.pixels, 0) << "the temperature histogram is not on the screen";
    EXPECT_GT(std::abs(t2.height - t1.height), 10)
        << "temperature bar " << t1.height << " then " << t2.height;
    EXPECT_GT(FindBar(second, PressureColor).height, 0);

    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);

    const QString log = QString::fromUtf8(ReadBytes(logPath));
    EXPECT_TRUE(log.contains(QStringLiteral("Приложение запущено (проект '"))) << log.toStdString();
    for (const QString &line : log.split('\n'))
        EXPECT_FALSE(line.contains(ErrorMark)) << line.toStdString();
}

// Started as from a file manager: no registration of its own, an empty
// configuration. The simulation server installed beside the program serves
// the demo, and every window's X title is its own caption.
TEST_F(DemoRun, StartedWithoutARegistrationTheDemoIsServedUnderItsOwnCaptions)
{
    if (QStandardPaths::findExecutable("xprop").isEmpty() ||
        QStandardPaths::findExecutable("xwininfo").isEmpty())
        GTEST_SKIP() << "needs xprop and xwininfo (scripts/install-deps.sh)";
    ASSERT_NO_FATAL_FAILURE(StartProgram({demo + "/Demo.sop", "/nosound"}, 8000, QString()));

    Bar level;
    for (int i = 0; i < 40 && app.state() == QProcess::Running && level.fill() <= 0; ++i) {
        QThread::msleep(200);
        level = FindBar(Grab("served"), LevelColor);
    }
    EXPECT_GT(level.fill(), 0) << "no value reached the level histogram";

    const QStringList titles = WindowTitles();
    EXPECT_TRUE(titles.contains(QStringLiteral("ScopixOPC - Демонстрационный проект\\Котёл")))
        << titles.join(QLatin1Char(10)).toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Дерево проекта")))
        << titles.join(QLatin1Char(10)).toStdString();
    for (const QString &title : titles)
        EXPECT_FALSE(title.endsWith(QStringLiteral(" — ScopixOPC"))) << title.toStdString();

    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitCode(), 0);
}

namespace {

// Runs xdotool on the display: whether it succeeded, and its output.
bool XdoTool(const QString &display, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start(QStandardPaths::findExecutable("xdotool"), args);
    const bool ok = p.waitForFinished(5000) && p.exitCode() == 0;
    if (out)
        *out = p.readAllStandardOutput();
    return ok;
}

// Visible (mapped) top-level windows of a process (none found is none).
QList<QByteArray> VisibleWindows(const QString &display, qint64 pid)
{
    QByteArray out;
    XdoTool(display, {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", ""},
            &out);
    QList<QByteArray> ids = out.trimmed().split('\n');
    ids.removeAll(QByteArray());
    return ids;
}

} // namespace

// The same demo with its server in the daemon on another (loopback) host;
// the daemon is killed while the start mnemo watches its values. The
// histograms turn to the error look within the connection time-out, the log
// tells the loss once, the main window still answers a key (F3 shows or hides
// the project tree), and the program closes on time without waiting on the
// dead peer.
TEST_F(DemoRun, DaemonKilledMidRunShowsNoConnectionAndTheProgramStaysLive)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs xdotool (scripts/install-deps.sh)";
    const QString passports = demo + "/Pasports/PasspsOPC.xml";
    QByteArray xml = ReadBytes(passports);
    xml.replace("<OPCServer>Scopix.Simulation.1</OPCServer>",
                "<OPCServer>{127.0.0.2}Scopix.Simulation.1</OPCServer>");
    ASSERT_TRUE(programtest::WriteBytes(passports, xml));

    scopix::opcsimd::DaemonProcess daemon;
    ASSERT_TRUE(daemon.start("127.0.0.2", {"--registration", demo + "/opc/servers.json"}))
        << daemon.error().toStdString();

    constexpr int CloseAfterMs = 14000;
    QProcessEnvironment extra;
    extra.insert("SCOPIX_OPCSIMD_PORT", QString::number(daemon.port()));
    QElapsedTimer life;
    life.start();
    // No registration of its own: the values can come only from the daemon.
    ASSERT_NO_FATAL_FAILURE(
        StartProgram({demo + "/Demo.sop", "-Log", "/nosound"}, CloseAfterMs, QString(), extra));

    Bar level;
    for (int i = 0; i < 40 && app.state() == QProcess::Running && level.fill() < 0.5; ++i) {
        QThread::msleep(200);
        level = FindBar(Grab("remote-first"), LevelColor);
    }
    ASSERT_GT(level.fill(), 0.5) << "no values from the daemon";

    daemon.kill();
    QElapsedTimer clock;
    clock.start();
    // The call time-out is 5 s; a killed daemon is seen at once.
    bool gone = false;
    while (!gone && clock.elapsed() < 5000) {
        QThread::msleep(200);
        const QImage img = Grab("remote-lost");
        gone = FindBar(img, LevelColor).pixels == 0 && FindBar(img, TemperatureColor).pixels == 0;
    }
    EXPECT_TRUE(gone) << "the histograms still show values " << clock.elapsed() << " ms after";

    // The main window still takes keys: F3 shows (or hides) the tree.
    const QList<QByteArray> before = VisibleWindows(display, app.processId());
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(XdoTool(display, {"windowfocus", "--sync", QString::fromLatin1(before.first())}));
    ASSERT_TRUE(XdoTool(display, {"key", "F3"}));
    bool answered = false;
    for (int i = 0; i < 25 && !answered; ++i) {
        QThread::msleep(100);
        answered = VisibleWindows(display, app.processId()).size() != before.size();
    }
    EXPECT_TRUE(answered) << "F3 changed no window";

    // It closes when told, not after some wait on the dead daemon.
    ASSERT_TRUE(app.waitForFinished(CloseAfterMs + 10000));
    EXPECT_LT(life.elapsed(), CloseAfterMs + 4000);
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);

    const QString log = QString::fromUtf8(ReadBytes(logPath));
    EXPECT_EQ(log.count(QStringLiteral("Нет связи с сервером")), 1) << log.toStdString();
}
