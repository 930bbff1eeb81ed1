#include "programcopy.h"
#include "qtgtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

// The program run as the operator runs it, each case in its own processes.

namespace {

const QString Separator = QStringLiteral(
    "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -");

struct ProgramFixture : ::testing::Test
{
    QString work = qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath());
    QString program = qEnvironmentVariable("SCOPIX_PROGRAM");
    QString registry = work + "/program.reg";
    // The program runs from a folder of its own: its log holds this test's runs only.
    QString binDir = work + "/bin";
    QString logPath = binDir + "/ScopixOPC.log";
    QString instanceDir = work + "/instance";

    void SetUp() override
    {
        ASSERT_FALSE(program.isEmpty());
        program = programtest::PrivateProgram(program, binDir);
        ASSERT_FALSE(program.isEmpty());
        QFile::remove(registry);
        QDir(work + "/instance").removeRecursively();
        QDir().mkpath(work + "/instance");
    }

    void prepare(QProcess &p, int closeAfterMs)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SCOPIX_REGISTRY", registry);
        env.insert("SCOPIX_INSTANCE_DIR", instanceDir);
        env.insert("XDG_DATA_HOME", work + "/xdg");
        env.insert("SCOPIX_MESSAGES", "script");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SCOPIX_CLOSE_AFTER_MS", QString::number(closeAfterMs));
        p.setProcessEnvironment(env);
        p.setProgram(program);
    }

    // Exit code of one run, -1 when it did not end in time or crashed.
    int run(const QStringList &args, int closeAfterMs, int timeoutMs = 20000)
    {
        QProcess p;
        prepare(p, closeAfterMs);
        p.setArguments(args);
        p.start();
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString readText(const QString &path)
    {
        return QString::fromUtf8(programtest::ReadBytes(path));
    }
};

} // namespace

TEST_F(ProgramFixture, NormalStartAndCloseLogsTheRunAndStoresTheSettings)
{
    EXPECT_EQ(run({"-Log", "/nosound"}, 300), 0);

    const QString log = readText(logPath);
    // The run's frame: a separator, its lines, a separator and two empty lines.
    ASSERT_TRUE(log.endsWith(Separator + "\n\n\n"));
    const qsizetype closing = log.size() - Separator.size() - 3;
    const qsizetype opening = log.lastIndexOf(Separator + "\n", closing - 1);
    ASSERT_GE(opening, 0);
    const QStringList lines =
        log.mid(opening + Separator.size() + 1, closing - opening - Separator.size() - 1)
            .split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines)
        EXPECT_TRUE(line.contains(" : ")) << line.toStdString();
    EXPECT_FALSE(QFileInfo(logPath).permissions() & QFile::WriteOwner);

    const QString reg = readText(registry);
    EXPECT_TRUE(reg.startsWith("Windows Registry Editor Version 5.00"));
    EXPECT_TRUE(reg.contains("[HKEY_CURRENT_USER\\Software\\QRM\\ScopixOPC\\Scopix]"));
    EXPECT_TRUE(reg.contains("\"Splash\"=dword:00000001"));
    EXPECT_TRUE(reg.contains("\"MaxMnemoScale\"=hex:"));
    // The switch does not change the stored setting.
    EXPECT_TRUE(reg.contains("\"Log\"=dword:00000000"));
    EXPECT_TRUE(reg.contains("[HKEY_CLASSES_ROOT\\.sop]"));
}

TEST_F(ProgramFixture, SecondStartWithOneCopyExitsThreeOtherwiseRunsFully)
{
    QProcess first;
    prepare(first, 8000);
    first.setArguments({"-NoSound"});
    first.start();
    ASSERT_TRUE(first.waitForStarted());
    // The first instance is up once its windows registered the file type.
    for (int i = 0; i < 200 && !readText(registry).contains("HKEY_CLASSES_ROOT"); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(readText(registry).contains("HKEY_CLASSES_ROOT"));

    const qint64 logBefore = QFileInfo(logPath).size();
    EXPECT_EQ(run({"-onecopy", "-Log"}, 5000), 3);
    EXPECT_EQ(run({"/ONECOPY"}, 5000), 3);
    EXPECT_EQ(run({"-OneCopy", "project.sop"}, 5000), 3);
    // It exits before the log is opened.
    EXPECT_EQ(QFileInfo(logPath).size(), logBefore);
    // Without the switch a second full instance runs.
    EXPECT_EQ(run({"-NoSound"}, 300), 0);

    // The first instance closes itself as a user would.
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(ProgramFixture, LockThatCannotBeMadeCountsAsFirstInstanceAndIsLogged)
{
    instanceDir = work + "/no/such/folder";
    // With OneCopy too: a start that cannot tell must not end silently.
    EXPECT_EQ(run({"-OneCopy", "-Log", "-NoSound"}, 300), 0);
    const QString log = readText(logPath);
    EXPECT_TRUE(
        log.contains(" : Ошибка! - Не удалось создать блокировку единственного экземпляра ("))
        << log.toStdString();
    EXPECT_TRUE(log.contains("(InitDeinit)\n"));
}
