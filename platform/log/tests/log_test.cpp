/*
 * Runs real log files through open, write and close, then reads them back from disk. The tests
 * that write take their paths from WorkPath, which removes what an earlier run left there, so
 * sizes and separator counts start from a known state. The helper test goes through the shared
 * ProcessLog and the scripted message boxes instead, so it has to reset both before it counts
 * anything.
 */
#include "log.h"
#include "messages.h"
#include "qtgtest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using scopix::LogFile;
using scopix::LogSeparator;

namespace {

// Deletes any old file of that name. A closed log is left without write permission, and on Windows
// such a file cannot be removed, so the permission is given back first. The work directory is
// created, but not directories inside the name.
QString WorkPath(const QString &name)
{
    const QString dir = qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath());
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    if (QFile::exists(path)) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path);
    }
    return path;
}

// Gives an empty array when the file cannot be opened, so a missing log shows up as a failed
// comparison in the test.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this helper alone, which must therefore be void; the calling test runs
// on. The destructor closes the file, so its size is final on return.
void WriteBytes(const QString &path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(size, 'x'));
}

} // namespace

TEST(Log, RunIsFramedAndLinesCarryTimeAndText)
{
    const QString path = WorkPath("framing.log");
    LogFile log(path);
    ASSERT_TRUE(log.open(true, 102400));
    EXPECT_TRUE(log.isOn());
    EXPECT_TRUE(log.write("Приложение запущено"));
    EXPECT_TRUE(log.write("second"));
    // Flushed at once: complete while still open.
    EXPECT_TRUE(ReadAll(path).endsWith("second\n"));
    log.close();
    EXPECT_FALSE(log.isOn());
    EXPECT_FALSE(log.write("after close"));

    const QStringList lines = QString::fromUtf8(ReadAll(path)).split('\n');
    ASSERT_EQ(lines.size(), 7); // sep, 2 lines, sep, 2 empty, after the last LF
    EXPECT_EQ(LogSeparator.size(), 79);
    EXPECT_EQ(lines[0], LogSeparator);
    EXPECT_EQ(lines[3], LogSeparator);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "");
    EXPECT_TRUE(QRegularExpression("^.+ \\d\\d:\\d\\d:\\d\\d : Приложение запущено$")
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
}

TEST(Log, SizeLimitDecidesAppendOrAfresh)
{
    struct Case
    {
        qint64 existing; // -1: no file
        bool appended;
    };
    // The limit itself still appends: 102400 bytes grow to 102562, while 102401 are replaced by a
    // bare frame of 162. An empty file and a missing one both end at 162.
    const Case cases[] = {{102400, true}, {102401, false}, {0, true}, {-1, false}};
    for (const Case &c : cases) {
        const QString path = WorkPath("limit.log");
        if (c.existing >= 0)
            WriteBytes(path, c.existing);
        LogFile log(path);
        ASSERT_TRUE(log.open(true, 102400));
        log.close();
        // Two separators of 79 characters and four line feeds: one after the opening separator,
        // three after the closing one.
        const qint64 frame = 2 * LogSeparator.size() + 4;
        const qint64 expected = (c.appended ? c.existing : 0) + frame;
        EXPECT_EQ(QFile(path).size(), expected) << "existing " << c.existing;
    }
}

TEST(Log, ReadOnlyAfterTheRunAndWritableAgainAtStart)
{
    const QString path = WorkPath("mode.log");
    LogFile log(path);
    ASSERT_TRUE(log.open(true, 102400));
    log.close();
    EXPECT_FALSE(QFile::permissions(path) & QFile::WriteOwner); // mode bits, whoever we are

    ASSERT_TRUE(log.open(true, 102400));
    EXPECT_TRUE(QFile::permissions(path) & QFile::WriteOwner);
    EXPECT_TRUE(log.write("appended"));
    log.close();
    // Two runs with two separators each: the second open kept the text of the first run.
    EXPECT_EQ(QString::fromUtf8(ReadAll(path)).count(LogSeparator), 4);
}

TEST(Log, NotWantedOrNotOpenableStaysOff)
{
    const QString path = WorkPath("off.log");
    LogFile off(path);
    EXPECT_FALSE(off.open(false, 102400));
    EXPECT_FALSE(off.write("x"));
    EXPECT_FALSE(QFile::exists(path));

    LogFile nowhere(WorkPath("no-such-dir/x.log"));
    EXPECT_FALSE(nowhere.open(true, 102400));
    EXPECT_FALSE(nowhere.isOn());
}

TEST(Log, ErrorHelpersFormatTheirLinesAndShowTheBox)
{
    using namespace scopix;
    MessageScript::enable();
    // enable() has already read the environment, so this also drops answers queued from there.
    MessageScript::clear();

    ProcessLog().close();
    EXPECT_FALSE(LogAndShowError("не открыт")); // logging off: still shows the box
    ASSERT_EQ(MessageScript::records().size(), 1);
    EXPECT_EQ(MessageScript::records()[0].caption, ErrorCaption);
    EXPECT_EQ(MessageScript::records()[0].text, "не открыт");

    const QString path = WorkPath("helpers.log");
    ProcessLog().setPath(path);
    ASSERT_TRUE(ProcessLog().open(true, 102400));
    EXPECT_TRUE(LogAndShowError("сбой"));
    EXPECT_TRUE(LogError("нет файла", "InitDeinit"));
    // Static, so the lambda can use it without a capture.
    static QString sunk;
    SetDebugErrorSink([](const QString &t) { sunk = t; });
    ReportDebugError("отладка");
    SetDebugErrorSink(nullptr);
    ProcessLog().close();

    const QString text = QString::fromUtf8(ReadAll(path));
    EXPECT_TRUE(text.contains(" : Ошибка! - сбой\n"));
    EXPECT_TRUE(text.contains(" : Ошибка! - нет файла (InitDeinit)\n"));
    EXPECT_EQ(sunk, "отладка");
    // The records are not cleared in between, so this counts the box shown while the log was off
    // plus two from the later calls.
    EXPECT_EQ(MessageScript::records().size(), 3);
}

TEST(Log, DefaultPathIsTheProgramWithLogExtension)
{
    const QString path = scopix::DefaultLogPath();
    EXPECT_TRUE(path.endsWith("/log_tests.log")) << path.toStdString();
}
