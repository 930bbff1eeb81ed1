#include "projectoptions.h"

#include "fulldisk.h"
#include "messages.h"
#include "qtgtest.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace scopix;

using test::ReadFile;
using test::Work;
using test::WriteFile;

TEST(NewProject, FilesAreMadeOnlyByCreateProjectFiles)
{
    const QString dir = Work("newproj");
    const QString file = dir + "/n.sop";
    EXPECT_EQ(CheckNewProjectFile(file), "");

    QString error;
    ASSERT_TRUE(CreateProjectFiles({file, "Новый проект"}, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(file),
              QString("ScopixOPC project file\r\n\r\n[Info]\r\nProjectName=Новый проект\r\n\r\n")
                  .toUtf8());
    EXPECT_EQ(ReadFile(dir + "/Pasports/PasspsOPC.xml"), "<GroupsList/>");

    // Over an existing file: the old one becomes n.BAK; the passport folder is kept as it is.
    WriteFile(dir + "/Pasports/PasspsOPC.xml", "<GroupsList><Group/></GroupsList>");
    const QByteArray old = ReadFile(file);
    ASSERT_TRUE(CreateProjectFiles({file, "Второй"}, &error));
    EXPECT_EQ(ReadFile(dir + "/n.BAK"), old);
    EXPECT_TRUE(ReadFile(file).contains("ProjectName=Второй"));
    EXPECT_EQ(ReadFile(dir + "/Pasports/PasspsOPC.xml"), "<GroupsList><Group/></GroupsList>");

    // With n.BAK there already, the check refuses before anything is touched.
    EXPECT_EQ(CheckNewProjectFile(file), "BAK файл уже существует !");
    const QByteArray current = ReadFile(file);
    EXPECT_FALSE(CreateProjectFiles({file, "Третий"}, &error));
    EXPECT_EQ(error, "BAK файл уже существует !");
    EXPECT_EQ(ReadFile(file), current);
}

// On a full disk the new project is not reported as made, and no empty file
// is left for the next opening.
TEST(NewProject, FullDiskIsReported)
{
    const QString dir = Work("newfull");
    QString error;
    bool made = true;
    {
        FullDisk full;
        ASSERT_TRUE(full.active());
        made = CreateProjectFiles({dir + "/n.sop", "Новый проект"}, &error);
    }
    EXPECT_FALSE(made);
    EXPECT_TRUE(error.startsWith("Не удалось создать файл ")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + "/n.sop"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/Pasports/PasspsOPC.xml"));
}

TEST(NewProject, PassportFolderThatCannotBeMadeIsReported)
{
    const QString dir = Work("nopassp");
    WriteFile(dir + "/Pasports", "a file in the way");
    QString error;
    EXPECT_FALSE(CreateProjectFiles({dir + "/x.sop", "X"}, &error));
    EXPECT_EQ(error, "Cannot create " + dir + "/Pasports");
}
