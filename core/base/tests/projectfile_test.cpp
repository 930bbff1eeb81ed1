/*
 * Project-file recognition, the remembered default and recent projects and the file-type
 * registration are run for real against small files and a registry file in one work folder. Each
 * case writes its input with a helper, calls the function under test and compares the outcome.
 * Several registry results are read through a second Registry on the same path, which shows that a
 * value was saved and is not just held by the first object. Tests on the fixture start without
 * that registry file; the others use no registry.
 */
#include "messages.h"
#include "projectfile.h"
#include "qtgtest.h"
#include "registry.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace scopix;

namespace {

// The folder comes from SCOPIX_TEST_WORK, or is the system's temporary folder when the variable is
// unset. It is created on demand, which lets callers append a file name straight away.
QString Work()
{
    const QString dir = qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath());
    QDir().mkpath(dir);
    return dir;
}

// Truncating drops the bytes of an earlier run, and without text mode the line ends are stored
// exactly as given. The file is closed by the destructor of f on return, before the caller hands
// the path on.
QString WriteFile(const QString &name, const QByteArray &bytes)
{
    const QString path = Work() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// The registry file is removed before each test and not after it, hence the one of the last test
// stays on disk.
struct RegistryFixture : ::testing::Test
{
    QString path = Work() + QStringLiteral("/projectfile.reg");
    void SetUp() override { QFile::remove(path); }
};

} // namespace

TEST(ProjectFile, FirstLineDecides)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int expected;
    };
    // The first line must match exactly, in letter case and without a trailing space; LF, CR LF or
    // the end of the file may close it. "blank.sop" differs by one space before the line feed and
    // already gives -2, the same code as an empty file.
    const Case cases[] = {
        {"lf.sop", "ScopixOPC project file\n[Info]\nProjectName=A\n", 0},
        {"crlf.sop", "ScopixOPC project file\r\n[Info]\r\n", 0},
        {"only.sop", "ScopixOPC project file", 0},
        {"blank.sop", "ScopixOPC project file \n", -2},
        {"lower.sop", "scopixopc project file\n", -2},
        {"empty.sop", "", -2},
        {"other.sop", "[Info]\nProjectName=A\n", -2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckProjectFile(WriteFile(c.name, c.bytes)), c.expected) << c.name;
    // A path that cannot be read as a file gives -1, which tells it apart from -2, a readable file
    // with a wrong first line. An empty path has its own code, -5.
    EXPECT_EQ(CheckProjectFile(Work() + "/missing.sop"), -1);
    EXPECT_EQ(CheckProjectFile(Work()), -1); // a folder
    EXPECT_EQ(CheckProjectFile(QString()), -5);
}

TEST(ProjectFile, NameFromInfoSection)
{
    // Section and key are found although both are in lower case, and the carriage return must not
    // end up in the name.
    EXPECT_EQ(GetProjectName(WriteFile("named.sop", "ScopixOPC project file\r\n[info]\r\n"
                                                    "projectname=Котельная №2\r\n")),
              "Котельная №2");
    // Windows-1251 bytes of "Цех".
    EXPECT_EQ(GetProjectName(WriteFile("cp1251.sop", "ScopixOPC project file\n[Info]\n"
                                                     "ProjectName=\xD6\xE5\xF5\n")),
              "Цех");
    // A project without the section and a missing file both give an empty name; the result alone
    // does not tell them apart.
    EXPECT_EQ(GetProjectName(WriteFile("noinfo.sop", "ScopixOPC project file\n[Main]\nX=1\n")), "");
    EXPECT_EQ(GetProjectName(Work() + "/missing.sop"), "");
}

TEST_F(RegistryFixture, DefaultProjectRoundTrip)
{
    Registry reg(path);
    EXPECT_EQ(GetDefaultProject(reg), "");
    EXPECT_TRUE(SetDefaultProject(reg, "/data/Проект 1/a.sop"));
    // Opened while reg is still alive: the value has to be visible to others as soon as
    // SetDefaultProject returns.
    Registry again(path);
    EXPECT_EQ(GetDefaultProject(again), "/data/Проект 1/a.sop");
}

TEST(RecentProjectList, MostRecentFirstAtMostFive)
{
    RecentProjects list;
    for (const char *n : {"a", "b", "c", "d", "e", "f"})
        list.add(n);
    EXPECT_EQ(list.names(), (QStringList{"f", "e", "d", "c", "b"}));
    // "c" is in the list already, so it moves to the front and nothing drops out. "C" below counts
    // as new and pushes out the last entry, "b".
    list.add("c");
    EXPECT_EQ(list.names(), (QStringList{"c", "f", "e", "d", "b"}));
    list.add("C"); // compared with case
    EXPECT_EQ(list.names(), (QStringList{"C", "c", "f", "e", "d"}));
}

TEST_F(RegistryFixture, RecentProjectsComeBackInStoredOrder)
{
    Registry reg(path);
    RegKey key = reg.openKey("Software\\QRM\\ScopixOPC", RegOpen::Create);
    key.writeString("Project0", "A");
    key.writeString("Project1", "B");
    key.writeString("Project2", "C");
    key.writeString("Project3", "");

    // Project0 is the most recent. Calling add() in slot order would turn the list round to C, B,
    // A, and the empty Project3 must not become an entry.
    RecentProjects list;
    EXPECT_TRUE(LoadRecentProjects(reg, list));
    EXPECT_EQ(list.names(), (QStringList{"A", "B", "C"}));

    EXPECT_TRUE(SaveRecentProjects(reg, list));
    RecentProjects again;
    LoadRecentProjects(reg, again);
    EXPECT_EQ(again.names(), (QStringList{"A", "B", "C"}));
}

TEST_F(RegistryFixture, SavingClearsUnusedSlotsAndSkipsTheDefaultProject)
{
    Registry reg(path);
    RegKey key = reg.openKey("Software\\QRM\\ScopixOPC", RegOpen::Create);
    // All five slots get an old name, so a slot that the save leaves untouched shows up below.
    for (int i = 0; i < 5; ++i)
        key.writeString(QStringLiteral("Project%1").arg(i), QStringLiteral("old%1").arg(i));
    SetDefaultProject(reg, "D");

    RecentProjects list;
    list.add("C");
    list.add("D");
    list.add("E"); // E, D, C
    // D is the default project and is left out, and the names behind it close up: Project0 becomes
    // E and Project1 becomes C. The other three slots have to be deleted, or the next load would
    // bring back old2, old3 and old4.
    EXPECT_TRUE(SaveRecentProjects(reg, list));

    Registry fresh(path);
    const RegKey k = fresh.openKey("Software\\QRM\\ScopixOPC");
    EXPECT_EQ(k.readString("Project0").value, "E");
    EXPECT_EQ(k.readString("Project1").value, "C");
    for (int i = 2; i < 5; ++i)
        EXPECT_FALSE(k.valueExists(QStringLiteral("Project%1").arg(i))) << i;
    RecentProjects back;
    LoadRecentProjects(fresh, back);
    EXPECT_EQ(back.names(), (QStringList{"E", "C"}));
}

TEST_F(RegistryFixture, ChosenFileThatIsNoProjectChangesNothing)
{
    MessageScript::enable();
    MessageScript::clear();
    Registry reg(path);
    // This state belongs to the process and may hold the choice of an earlier test. name is both
    // input and output: it keeps its old text unless the file is accepted.
    ChosenProjectState() = ChosenProject();
    QString name = "before.sop";
    const QString text = WriteFile("notes.txt", "just text\n");
    EXPECT_FALSE(AcceptChosenProjectFile(reg, text, name));
    EXPECT_EQ(name, "before.sop");
    EXPECT_FALSE(reg.openKey("Software\\QRM\\ScopixOPC").valueExists("ChooseProjectInitialDir"));
    // ASSERT stops the test on a wrong count, because the lines below index record 0.
    ASSERT_EQ(MessageScript::records().size(), 1);
    EXPECT_EQ(MessageScript::records()[0].caption, " Ошибка !");
    EXPECT_EQ(MessageScript::records()[0].text, "Файл \"" + text +
                                                    "\" не является файлом проекта системы "
                                                    "\"ScopixOPC\"");
    EXPECT_EQ(MessageScript::records()[0].icon, QMessageBox::Critical);

    const QString project = WriteFile("good.sop", "ScopixOPC project file\n");
    EXPECT_TRUE(AcceptChosenProjectFile(reg, project, name));
    EXPECT_EQ(name, project);
    EXPECT_EQ(reg.openKey("Software\\QRM\\ScopixOPC").readString("ChooseProjectInitialDir").value,
              Work());
    EXPECT_EQ(ChosenProjectState().projectFile, project);
    EXPECT_EQ(ChosenProjectState().passportFolder, Work() + "/Pasports");
}

TEST_F(RegistryFixture, FileTypeRegistrationQuotesTheFileArgument)
{
    const QString data = Work() + "/xdg data";
    // Old output goes first, which proves that the files found below come from this call.
    // XDG_DATA_HOME leads them away from the user's own data folder and is unset at the end for
    // later tests.
    QDir(data).removeRecursively();
    qputenv("XDG_DATA_HOME", data.toUtf8());
    Registry reg(path);
    const QString exe = "/opt/Scopix OPC/bin/ScopixOPC";
    EXPECT_TRUE(RegisterProjectFileType(reg, exe));

    struct Case
    {
        const char *key;
        QString value;
    };
    // Without its quotes the command would break at the space in "/opt/Scopix OPC". %1 has its own
    // pair, since a project path may hold spaces too.
    const Case cases[] = {
        {"\\.sop", "ScopixOPC"},
        {"\\ScopixOPC", "ScopixOPC-"},
        {"\\ScopixOPC\\Shell\\Open\\Command", "\"/opt/Scopix OPC/bin/ScopixOPC\" \"%1\""},
        {"\\ScopixOPC\\DefaultIcon", exe + ", 1"}};
    Registry fresh(path);
    for (const Case &c : cases)
        EXPECT_EQ(fresh.openKey(c.key, RegOpen::ReadOnly, RegHive::ClassesRoot)
                      .readString(QString())
                      .value,
                  c.value)
            << c.key;

    QFile desktop(data + "/applications/scopixopc.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    // Here %f stays outside the quotes, as a desktop entry allows no field code inside a quoted
    // argument.
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/Scopix OPC/bin/ScopixOPC\" %f\n"))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains("MimeType=application/x-scopixopc-project;"));
    QFile mime(data + "/mime/packages/scopixopc.xml");
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mime.readAll().contains("<glob pattern=\"*.sop\"/>"));
    qunsetenv("XDG_DATA_HOME");
}

TEST_F(RegistryFixture, DesktopEntryEscapesTheProgramPath)
{
    // For a$b the quoting gives a\$b and the string value then a\\$b. A backslash in the path
    // passes through both steps and ends as four.
    struct Case
    {
        QString exe;
        QString exec; // as the desktop entry file holds it
    };
    // Inside the quotes ", `, $ and \ take a backslash, which the string value doubles;
    // a percent sign is doubled.
    const Case cases[] = {
        {"/opt/a b/ScopixOPC", R"(Exec="/opt/a b/ScopixOPC" %f)"},
        {"/opt/a$b/ScopixOPC", R"(Exec="/opt/a\\$b/ScopixOPC" %f)"},
        {"/opt/\"q\"/ScopixOPC", R"(Exec="/opt/\\"q\\"/ScopixOPC" %f)"},
        {"/opt/back\\slash/ScopixOPC", R"(Exec="/opt/back\\\\slash/ScopixOPC" %f)"},
        {"/opt/100%/ScopixOPC", R"(Exec="/opt/100%%/ScopixOPC" %f)"},
    };
    const QString data = Work() + "/xdg escapes";
    qputenv("XDG_DATA_HOME", data.toUtf8());
    for (const Case &c : cases) {
        // Otherwise the entry of the previous path could be read in place of a new one. The
        // registry file is kept from case to case.
        QDir(data).removeRecursively();
        Registry reg(path);
        RegisterProjectFileType(reg, c.exe);
        QFile desktop(data + "/applications/scopixopc.desktop");
        ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
        const QString entry = QString::fromUtf8(desktop.readAll());
        // The line feeds on both sides make the whole line count, not just a part of it.
        EXPECT_TRUE(entry.contains("\n" + c.exec + "\n")) << entry.toStdString();
    }
    qunsetenv("XDG_DATA_HOME");
}
