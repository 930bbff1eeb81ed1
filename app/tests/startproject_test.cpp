/*
 * Runs the real program as a child process and compares what it leaves behind: the exit code, the
 * log, the message boxes it prints to standard error and the values in its registry file. SetUp
 * lays out the work folder, then a test writes the registry file with PrepareRegistry, calls
 * Start, and checks the RunResult. RegistryString reads the same registry file afterwards, so it
 * shows what the child saved. Texts are compared literally, so a reworded message in the program
 * needs the same change here.
 */
#include "fixtureproject.h"
#include "programcopy.h"
#include "qtgtest.h"
#include "registry.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace scopix;

// Which project the program opens at start, run as the operator runs it: each
// case in its own process, registry file and program folder, with the scripted
// message service answering every box.

using namespace programtest;

namespace {

const QString ErrorCaption = QStringLiteral("ScopixOPC: Ошибка!");
const QString NoDefault = QStringLiteral("Не задан проект по умолчанию");
// Expected when an argument was given but is no valid project; NoDefault is the text when there
// was no argument at all.
const QString NoDefaultBadArgument = QStringLiteral(
    "Не задан проект по умолчанию и в командной строке передан неверный файл проекта");

struct RunResult
{
    // Stays -1 when the run timed out, never started or crashed, so it matches none of the codes
    // the tests expect.
    int exitCode = -1;
    QStringList log;   // texts of this run's log lines, without the time stamps
    QStringList boxes; // "[message] ..." lines of the scripted message service
};

struct StartFixture : ::testing::Test
{
    // Must be declared before registry and junk, whose initialisers read it. Runs going on at the
    // same time need different folders, since SetUp deletes bin and instance below it.
    QString work = qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath());
    QString program;
    QString registry = work + "/program.reg";
    QString alpha, beta;
    QString junk = work + "/junk.sop"; // exists, but is no project file

    // Runs before each test; a failed ASSERT here makes gtest skip the test body, so no test
    // starts the program on a half-made folder.
    void SetUp() override
    {
        program = PrivateProgram(qEnvironmentVariable("SCOPIX_PROGRAM"), work + "/bin");
        ASSERT_FALSE(program.isEmpty());
        alpha = WriteFixtureProject(work + "/alpha", QStringLiteral("Альфа"));
        beta = WriteFixtureProject(work + "/beta", QStringLiteral("Бета"));
        ASSERT_FALSE(alpha.isEmpty());
        ASSERT_FALSE(beta.isEmpty());
        ASSERT_TRUE(WriteBytes(junk, "not a project\n"));
        // Emptied once per test only: several Start calls within one test share what the earlier
        // runs left in it.
        QDir(work + "/instance").removeRecursively();
        QDir().mkpath(work + "/instance");
    }

    // The registry as the operator left it: the log on, the default project and
    // the last mnemo shown when given.
    void PrepareRegistry(const QString &defaultProject, const QString &lastMnemo = QString())
    {
        // The file is written whole each time, so nothing a previous run saved carries over into
        // the next case.
        QByteArray text = "Windows Registry Editor Version 5.00\n\n";
        // Without a default project the key is left out entirely instead of holding an empty
        // string.
        if (!defaultProject.isEmpty())
            text += "[HKEY_CURRENT_USER\\Software\\QRM\\ScopixOPC]\n\"DefaultProject\"=\"" +
                    defaultProject.toUtf8() + "\"\n\n";
        // In a .reg file a value belongs to the nearest key header above it, so the last mnemo's
        // line must follow this block directly.
        text += "[HKEY_CURRENT_USER\\Software\\QRM\\ScopixOPC\\Scopix]\n\"Log\"=dword:00000001\n";
        if (!lastMnemo.isEmpty())
            text += "\"LastLoadedMnemoID\"=\"" + lastMnemo.toUtf8() + "\"\n";
        ASSERT_TRUE(WriteBytes(registry, text));
    }

    QString RegistryString(const QString &key, const QString &name)
    {
        // Opened anew at each call, so that it reads the file as the finished child left it.
        scopix::Registry reg(registry);
        return reg.openKey(key).readString(name).value;
    }

    // Blocks until the program ends. The answers are a comma-separated list for the message boxes.
    RunResult Start(const QStringList &args, const QString &answers = QString())
    {
        const QString logPath = work + "/bin/ScopixOPC.log";
        // An old log would mix earlier lines into this result. Permissions are widened first
        // because some platforms refuse to delete a read-only file; with no log yet, both calls
        // simply fail.
        QFile::setPermissions(logPath, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(logPath);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SCOPIX_REGISTRY", registry);
        env.insert("SCOPIX_INSTANCE_DIR", work + "/instance");
        env.insert("XDG_DATA_HOME", work + "/xdg");
        env.insert("SCOPIX_MESSAGES", "script");
        env.insert("SCOPIX_MESSAGE_ANSWERS", answers);
        // Qt's offscreen platform needs no display, so the tests also run on a machine without a
        // screen.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SCOPIX_CLOSE_AFTER_MS", "300");
        p.setProcessEnvironment(env);
        p.start(program, args);
        RunResult r;
        // Also false when the program could not be started. The result then goes back with -1 and
        // empty lists, and the second wait lets the killed process end before p is destroyed.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // After a crash the code stays -1, but the log and boxes are still collected and show how
        // far the run came.
        if (p.exitStatus() == QProcess::NormalExit)
            r.exitCode = p.exitCode();
        // Cuts everything up to and including the time: "x 10:20:30 : Text" becomes "Text". Lines
        // without a stamp, such as the empty piece after the last line break, are dropped.
        static const QRegularExpression stamp(QStringLiteral("^.* \\d\\d:\\d\\d:\\d\\d : "));
        for (const QString &line : QString::fromUtf8(ReadBytes(logPath)).split('\n'))
            if (line.contains(stamp))
                r.log << QString(line).remove(stamp);
        // Standard error may carry other output too, such as Qt warnings; only lines with the
        // prefix count.
        for (const QString &line : QString::fromUtf8(p.readAllStandardError()).split('\n'))
            if (line.startsWith(QLatin1String("[message] ")))
                r.boxes << line;
        return r;
    }
};

// With no project open both parts are empty and the line reads "Приложение запущено (проект ''
// ())".
QString Started(const QString &name, const QString &file)
{
    return QStringLiteral("Приложение запущено (проект '") + name + QStringLiteral("' (") + file +
           QStringLiteral("))");
}

// The passport test strips the ending " -> Ok" by its length of 6, so a change of the ending must
// be made there too.
QString ErrorBox(const QString &text)
{
    return QStringLiteral("[message] error | ") + ErrorCaption + QStringLiteral(" | ") + text +
           QStringLiteral(" -> Ok");
}

} // namespace

// A valid argument wins, then a valid default, else the program starts with no project and reports
// an error. Each outcome ends with code 0.
TEST_F(StartFixture, ChoosesTheProjectFromTheArgumentElseTheDefault)
{
    enum Project { None, Alpha, Beta, Junk, Missing };
    const auto path = [&](Project p) {
        switch (p) {
        case Alpha:
            return alpha;
        case Beta:
            return beta;
        case Junk:
            return junk;
        case Missing:
            return work + "/no/such.sop";
        default:
            return QString();
        }
    };
    struct Case
    {
        const char *what;
        Project argument, defaultProject, opened;
        QString error; // logged as an error and shown, empty: none
    };
    // In the third row, for example, junk.sop is passed, Beta opens instead, and neither an error
    // nor a question is expected, because Beta already is the default.
    const Case cases[] = {
        {"valid argument, another default", Alpha, Beta, Alpha, {}},
        {"valid argument, no default", Alpha, None, Alpha, {}},
        {"invalid argument, valid default", Junk, Beta, Beta, {}},
        {"missing file as argument, valid default", Missing, Beta, Beta, {}},
        {"invalid argument, no default", Junk, None, None, NoDefaultBadArgument},
        {"no argument, no default", None, None, None, NoDefault},
        {"no argument, invalid default", None, Junk, None,
         QStringLiteral("Неверный файл проекта по умолчанию - '") + junk + "'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PrepareRegistry(path(c.defaultProject));
        QStringList args;
        // None passes no argument at all, which differs from passing an empty one.
        if (c.argument != None)
            args << path(c.argument);
        // Any question about the default project is answered No.
        const RunResult r = Start(args, QStringLiteral("No,No,No"));
        EXPECT_EQ(r.exitCode, 0);

        const QString name = c.opened == Alpha  ? QStringLiteral("Альфа")
                             : c.opened == Beta ? QStringLiteral("Бета")
                                                : QString();
        QStringList expectedLog;
        QStringList expectedBoxes;
        if (!c.error.isEmpty()) {
            expectedLog << QStringLiteral("Ошибка! - ") + c.error;
            expectedBoxes << ErrorBox(c.error);
        }
        // The start line is expected in every row, even with no project, and after the error.
        // Whole lists are compared, so an extra or misplaced line fails too.
        expectedLog << Started(name, path(c.opened)) << QStringLiteral("Завершение работы...");
        EXPECT_EQ(r.log, expectedLog);
        // A project other than the default asks to become the default.
        if (c.opened != None && c.opened != c.defaultProject)
            expectedBoxes << QStringLiteral("[message] question | Подтвердите действие | "
                                            "Сделать текущий проект \"") +
                                 path(c.opened) + QStringLiteral("\"проектом по умолчанию ? -> No");
        EXPECT_EQ(r.boxes, expectedBoxes);
        // No, so the default stays.
        EXPECT_EQ(RegistryString("Software\\QRM\\ScopixOPC", "DefaultProject"),
                  path(c.defaultProject));
    }
}

TEST_F(StartFixture, AnsweringYesMakesTheStartedProjectTheDefault)
{
    PrepareRegistry(beta);
    const RunResult r = Start({alpha}, QStringLiteral("Yes"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(RegistryString("Software\\QRM\\ScopixOPC", "DefaultProject"), alpha);
    // The old default moved to the recent projects; the new one is not among them.
    EXPECT_EQ(RegistryString("Software\\QRM\\ScopixOPC", "Project0"), beta);
}

TEST_F(StartFixture, ProjectWhosePassportFileIsMissingOrDamagedEndsWithCodeFive)
{
    const QByteArray whole = FixturePassports();
    QByteArray noPeriod = whole;
    noPeriod.replace("    <Period>1000</Period>\n", "");
    // If the fixture's text or indentation changes, the replace finds nothing and the case would
    // run on an undamaged file; this stops the test first.
    ASSERT_NE(noPeriod, whole);
    struct Case
    {
        const char *what;
        bool withFile;
        QByteArray bytes;
        QString reason; // what the error text names; empty: the opening's own text
    };
    const Case cases[] = {
        {"missing file", false, {}, {}},
        {"truncated file", true, whole.left(whole.size() / 2), QStringLiteral("строка ")},
        {"group without Period", true, noPeriod, QStringLiteral("\"Period\" отсутствует")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString gamma =
            WriteFixtureProject(work + "/gamma", QStringLiteral("Гамма"), /*withPassports=*/false);
        ASSERT_FALSE(gamma.isEmpty());
        // Used both to write the file and to match the error text, so it must be spelled as the
        // program prints it.
        const QString passports = work + "/gamma/Pasports/PasspsOPC.xml";
        if (c.withFile) {
            ASSERT_TRUE(WriteBytes(passports, c.bytes));
        }
        // Gamma is made the default as well, so the question about changing the default has no
        // reason to appear.
        PrepareRegistry(gamma);
        const RunResult r = Start({gamma});
        EXPECT_EQ(r.exitCode, 5);
        // The opening's text for a missing file, the reader's (file, place, reason) else.
        const auto isError = [&](const QString &text) {
            // Compared whole, including the space at the end of the text.
            if (c.reason.isEmpty())
                return text ==
                       QStringLiteral("Не удалось инициализировать библиотеку работы с паспортами "
                                      "параметров ");
            return text.startsWith(QStringLiteral("Файл паспортов ") + passports +
                                   QStringLiteral(": ")) &&
                   text.contains(c.reason);
        };
        const QString logMark = QStringLiteral("Ошибка! - ");
        // Gives "[message] error | ScopixOPC: Ошибка! | ", so the rest of a box line, less its
        // last 6 characters, is the bare text.
        const QString boxMark = ErrorBox(QString()).chopped(6); // up to the text
        QStringList errors, boxes;
        for (const QString &line : r.log)
            if (line.startsWith(logMark) && isError(line.mid(logMark.size())))
                errors << line;
        for (const QString &line : r.boxes)
            if (line.startsWith(boxMark) && line.endsWith(QStringLiteral(" -> Ok")) &&
                isError(line.mid(boxMark.size()).chopped(6)))
                boxes << line;
        // Only matching lines are counted, so other log lines do no harm, but the error must
        // appear exactly once. The whole log is printed on failure.
        EXPECT_EQ(errors.size(), 1) << r.log.join(QLatin1Char(10)).toStdString();
        EXPECT_EQ(boxes.size(), 1) << r.boxes.join(QLatin1Char(10)).toStdString();
        // The program never got going: no start line.
        for (const QString &line : r.log)
            EXPECT_FALSE(line.startsWith(QStringLiteral("Приложение запущено")))
                << line.toStdString();
    }
}

TEST_F(StartFixture, FixtureProjectOpensShowsItsStartMnemoAndClosesWithoutChangingAFile)
{
    // The last mnemo shown is the pop-up, which the run-mode tree does not
    // show: the start mnemo is then the first mnemo of that tree.
    PrepareRegistry(alpha, QStringLiteral("{") + FixtureMnemos[0].id + "}");
    const auto before = Snapshot(work + "/alpha");
    // Keeps the later comparison from passing on an empty snapshot; the number must follow the
    // fixture's file count.
    ASSERT_EQ(before.size(), 7);

    const RunResult r = Start({alpha});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.log, QStringList({Started(QStringLiteral("Альфа"), alpha),
                                  QStringLiteral("Завершение работы...")}));
    EXPECT_EQ(r.boxes, QStringList());
    EXPECT_EQ(RegistryString("Software\\QRM\\ScopixOPC\\Scopix", "LastLoadedMnemoID"),
              QStringLiteral("{") + FixtureMnemos[1].id + "}");

    const auto after = Snapshot(work + "/alpha");
    // Finds added and removed files; the loop below goes through the old ones only and compares
    // their contents.
    EXPECT_EQ(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
}

TEST_F(StartFixture, LoadErrorsOfTheStartMnemoGoToTheLogWithItsName)
{
    // The start mnemo holds an object whose class no package provides.
    const QString file = work + "/alpha/Scopix/Mnemos/" + FixtureMnemos[1].id + ".xml";
    QByteArray text = ReadBytes(file);
    // Makes sure the replace below has something to hit; without the foreign object there would be
    // no load error to find.
    ASSERT_TRUE(text.contains("<Controls/>"));
    text.replace("<Controls/>",
                 "<Controls><Control ClassID=\"{DEADBEEF-0000-4000-8000-00000000ABCD}\">"
                 "<ID>{0B0B0B0B-0000-4000-8000-000000000001}</ID><Left>1</Left><Top>2</Top>"
                 "<Width>3</Width><Height>4</Height><Name>Чужой</Name><Properties/>"
                 "</Control></Controls>");
    ASSERT_TRUE(WriteBytes(file, text));
    PrepareRegistry(alpha);

    const RunResult r = Start({alpha});
    // A load error in the mnemo does not stop the program, which still ends normally.
    EXPECT_EQ(r.exitCode, 0);
    // The object's name and class identifier must match those put into the file above.
    EXPECT_TRUE(r.log.contains(QStringLiteral(
        "Ошибка загрузки мнемосхемы 'Обзор цеха': Не удалось создать объект 'Чужой' (Не найден "
        "класс с идентификатором {DEADBEEF-0000-4000-8000-00000000ABCD})")))
        << r.log.join(QLatin1Char(10)).toStdString();
}
