/*
 * Saves, loads and reloads project options and view settings on real files, one work folder per
 * test, and checks what is left on disk. Options are looked at three ways: as parsed keys, as a
 * loaded TProjectOptions and as raw bytes, so a change of format shows even where the values
 * survive. View settings share a QDomDocument with the test, which edits it directly between Open
 * and Save. Tests that count error messages run on the Scripted fixture; the others are plain
 * tests.
 */
#include "projectsettings.h"

#include "fulldisk.h"
#include "inifile.h"
#include "logcapture.h"
#include "messages.h"
#include "qtgtest.h"
#include "testfiles.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace scopix;

namespace {

using test::ReadFile;
using test::Work;
using test::WriteFile;

// Base for the tests that check which messages were reported.
class Scripted : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The message records are static and outlive a test, so they are cleared here; the checks
        // for exactly one record would otherwise depend on the order of the tests.
        MessageScript::enable();
        MessageScript::clear();
    }
};

} // namespace

TEST(ProjectOptions, RoundTripKeepsHeaderLineAndWritesKeysInOrder)
{
    const QString file = Work("roundtrip") + "/p.sop";
    // The file starts with a known key set to 1 and a key the options do not have: the save has to
    // overwrite the first and leave the second where it is.
    WriteFile(file, "ScopixOPC project file\r\n\r\n[Info]\r\nProjectName=Котельная\r\n\r\n"
                    "[Options]\r\nLockBottomDock=1\r\nUnknown=7\r\n");
    TProjectOptions o;
    o.PollingPeriod = 750;
    o.PlaybackPasspHead = TPasspHead::make(1, 2, 3, 10);
    o.AMAColor = 123;
    o.PicturesInitialDir = "/pics";
    // 15 is the last of the sixteen entries, so a loop that stops one short loses it.
    o.CustomColors[15] = "ABCDEF";
    ASSERT_TRUE(SaveOptions(file, o, true));

    IniFile ini(file);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.firstLine(), "ScopixOPC project file");
    EXPECT_EQ(ini.readString("Info", "ProjectName"), "Котельная");
    // The two keys from the file come first and the missing ones follow in writing order. The list
    // is compared whole, so a new option in this section has to be entered here as well.
    const QStringList expected = {"LockBottomDock",
                                  "Unknown", // existing keys keep their place
                                  "PollingPeriod",
                                  "ControlTimeOut",
                                  "ChangeBkColorToPrint",
                                  "Default_BestFit",
                                  "FullScreen",
                                  "StatusBarVisible",
                                  "MainToolBarVisible",
                                  "AdjustToolBarVisible",
                                  "MainMenuToolBarVisible",
                                  "MagnifierToolBarVisible",
                                  "DisablePlayback",
                                  "PlaybackAny",
                                  "PlaybackPasspHead",
                                  "PlaybackDeltaSec",
                                  "PlaybackToolBarVisible",
                                  "PlugInsMenuInAdjustOnly",
                                  "ShowMainMenuInNormalMode",
                                  "FixedBottomDockSiteHeight",
                                  "MinBottomDockSiteHeight",
                                  "MaxBottomDockSiteHeight",
                                  "DisableSomeHotKeysInWorkMode"};
    EXPECT_EQ(ini.keys("Options"), expected);
    EXPECT_EQ(ini.keys("AlarmColors"),
              QStringList({"AMAColor", "PMAColor", "NormalColor", "PMIColor", "AMIColor"}));
    EXPECT_EQ(ini.keys("CustomColors").size(), 16);
    // Station, type and group take two hex digits each and the number four: 1, 2, 3, 10 become 01,
    // 02, 03 and 000A.
    EXPECT_EQ(ini.readString("Options", "PlaybackPasspHead"), "$01$02$03$000A");
    // The test leaves this option at its default, and that default replaces the 1 the file held.
    EXPECT_EQ(ini.readString("Options", "LockBottomDock"), "0");

    // A fresh object, so the values checked below can come from nowhere but the file.
    TProjectOptions back;
    LoadOptions(file, back);
    EXPECT_EQ(back.PollingPeriod, 750);
    EXPECT_TRUE(back.PlaybackPasspHead == TPasspHead::make(1, 2, 3, 10));
    EXPECT_EQ(back.AMAColor, 123);
    EXPECT_EQ(back.PicturesInitialDir, "/pics");
    EXPECT_EQ(back.CustomColors[15], "ABCDEF");

    // A second save of the same options leaves the file's bytes alone.
    const QByteArray bytes = ReadFile(file);
    ASSERT_TRUE(SaveOptions(file, back, true));
    EXPECT_EQ(ReadFile(file), bytes);
}

TEST(ProjectOptions, MissingKeysKeepTheOptionsOfTheProjectBefore)
{
    const QString dir = Work("carry");
    // Entry 3 is deliberately not a colour, entry 4 is a good one.
    WriteFile(dir + "/a.sop", "ScopixOPC project file\n[Options]\nPollingPeriod=250\n"
                              "FullScreen=1\n[CustomColors]\n3=XYZ\n4=00FF00\n");
    WriteFile(dir + "/b.sop", "ScopixOPC project file\n[Info]\nProjectName=B\n");
    // The same object goes through all three loads without being reset; that is what carries
    // values from one project to the next.
    TProjectOptions o;
    LoadOptions(dir + "/a.sop", o);
    EXPECT_EQ(o.PollingPeriod, 250);
    EXPECT_TRUE(o.FullScreen);
    // XYZ is not taken over: the entry reads as black, and the bad line does not keep entry 4 from
    // being read.
    EXPECT_EQ(o.CustomColors[3], "000000");
    EXPECT_EQ(o.CustomColors[4], "00FF00");
    LoadOptions(dir + "/b.sop", o);
    EXPECT_EQ(o.PollingPeriod, 250);
    EXPECT_TRUE(o.FullScreen);
    EXPECT_EQ(o.CustomColors[4], "00FF00");
    LoadOptions(dir + "/missing.sop", o); // reads as empty
    EXPECT_EQ(o.PollingPeriod, 250);
    // None of the files names this key, so the 5 is the option's own default, untouched by three
    // loads.
    EXPECT_EQ(o.ControlTimeOut, 5);
}

TEST(ProjectOptions, PlaybackPasspHeadText)
{
    // Each field is read on its own. In "$0G$02$03$0001" the bad first field gives 0 while the
    // rest still give 2, 3 and 1; "$01$0" breaks off, so the fields after the station are 0.
    struct Case
    {
        const char *text;
        int station, type, group, number;
    } cases[] = {
        {"$01$02$03$000A", 1, 2, 3, 10}, {"$FF$01$10$FFFF", 255, 1, 16, 65535}, {"", 0, 0, 0, 0},
        {"$01$0", 1, 0, 0, 0},           {"$0G$02$03$0001", 0, 2, 3, 1},
    };
    for (const Case &c : cases) {
        // Puts the text into the failure message, as the loop runs through one and the same line
        // for every case.
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(ReadPlaybackPasspHead(QString::fromLatin1(c.text)) ==
                    TPasspHead::make(c.station, c.type, c.group, c.number));
    }
}

TEST_F(Scripted, OptionsThatCannotBeWrittenAreReportedOnlyWhenNotQuiet)
{
    const QString dir = Work("readonly") + "/nofolder/p.sop"; // folder missing: save fails
    TProjectOptions o;
    EXPECT_FALSE(SaveOptions(dir, o, true));
    EXPECT_TRUE(MessageScript::records().isEmpty());
    EXPECT_FALSE(SaveOptions(dir, o, false));
    // The records are not cleared between the two saves, so a size of one also proves that the
    // quiet save added nothing.
    ASSERT_EQ(MessageScript::records().size(), 1);
    // Only the beginning is fixed; what follows the line break is left open.
    EXPECT_TRUE(MessageScript::records().first().text.startsWith(
        "Не удалось сохранить настройки проекта\n\r"));
}

// One stray byte must not turn the project name into Windows-1251 pairs that
// the next save would write back for good.
TEST_F(Scripted, StrayByteInTheProjectFileStaysUtf8AndIsLogged)
{
    const QString dir = Work("straybyte");
    const QString file = dir + "/p.sop";
    LogCapture log(dir + "/run.log");
    ASSERT_TRUE(log.isOpen());
    // The byte 0xFF cannot occur in UTF-8, whatever stands around it, while the Cyrillic letters
    // before it are valid two-byte sequences.
    WriteFile(file, "ScopixOPC project file\r\n\r\n[Info]\r\nProjectName=Демо\xff\r\n\r\n"
                    "[Options]\r\nPollingPeriod=700\r\n");
    TProjectOptions o;
    LoadOptions(file, o);
    EXPECT_EQ(o.PollingPeriod, 700);
    // The name stands in the fourth line, after the header, a blank line and [Info]. One log line
    // has to carry both the path and that number.
    EXPECT_EQ(log.linesWith({file, "строки 4"}).size(), 1) << log.text().toStdString();
    // A real change, so that the save rewrites the file together with the damaged name.
    o.PollingPeriod = 800;
    ASSERT_TRUE(SaveOptions(file, o, false));
    const QString saved = QString::fromUtf8(ReadFile(file));
    // The letters survive and the stray byte alone turns into the replacement character U+FFFD.
    EXPECT_TRUE(saved.contains(QString("ProjectName=Демо\ufffd\n"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains("PollingPeriod=800"));
}

// A full disk or a read-only project file: the file stays as it was and the
// error box tells.
TEST_F(Scripted, FailedSaveKeepsTheProjectFile)
{
    const QString file = Work("failedsave") + "/p.sop";
    const QByteArray before = "ScopixOPC project file\r\n\r\n[Options]\r\nPollingPeriod=700\r\n";
    // Both kinds of failure go through the same checks; the file is written anew for each.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full disk");
        MessageScript::clear();
        WriteFile(file, before);
        TProjectOptions o;
        o.PollingPeriod = 900;
        // Starts as true, so the check below can pass only if SaveOptions itself returned false.
        bool saved = true;
        if (readOnly) {
            ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadOther));
            saved = SaveOptions(file, o, false);
            // Write access is given back at once, so that the file can be replaced or removed by a
            // later run.
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        } else {
            // The full disk lasts until the end of this block; the checks after it run on a normal
            // disk.
            FullDisk full;
            ASSERT_TRUE(full.active());
            saved = SaveOptions(file, o, false);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(ReadFile(file), before);
        // No temporary or half-written file may stay beside the project file.
        EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{"p.sop"});
        ASSERT_EQ(MessageScript::records().size(), 1);
        EXPECT_TRUE(MessageScript::records().first().text.startsWith(
            "Не удалось сохранить настройки проекта\n\r"));
    }
}

TEST_F(Scripted, ViewSettingsLifeCycle)
{
    const QString project = Work("view") + "/p.sop";
    const QString file = TViewSettings::FileName(project);
    QDomDocument doc;
    // The settings work on the test's own document, so elements appended to doc are what Modified
    // and Save see.
    TViewSettings vs(&doc);

    // A missing file is created empty; an unchanged document writes nothing at close.
    ASSERT_TRUE(vs.Open(project));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(doc.documentElement().tagName(), "Settings");
    vs.Save();
    // No backup means that Save did not rewrite the file.
    EXPECT_FALSE(QFileInfo::exists(TViewSettings::BackupName(file)));
    // Save also closes: the document is left without content, which is why it is opened again
    // before the next change.
    EXPECT_TRUE(doc.isNull() || doc.documentElement().isNull());

    // A change is written, the old file kept as Settings.~xml.
    ASSERT_TRUE(vs.Open(project));
    const QByteArray before = ReadFile(file);
    doc.documentElement().appendChild(doc.createElement("Mnemos"));
    EXPECT_TRUE(vs.Modified());
    vs.Save();
    EXPECT_EQ(ReadFile(TViewSettings::BackupName(file)), before);
    EXPECT_TRUE(ReadFile(file).contains("<Mnemos/>"));
    EXPECT_TRUE(MessageScript::records().isEmpty());
}

TEST_F(Scripted, UnreadableViewSettingsAreKeptAsBackupBeforeBeingReplaced)
{
    const QString project = Work("broken") + "/p.sop";
    const QString file = TViewSettings::FileName(project);
    // Mnemos is not closed before Settings ends, so the XML parser has to refuse the text.
    const QByteArray broken = "<Settings><Mnemos></Settings>";
    WriteFile(file, broken);
    QDomDocument doc;
    TViewSettings vs(&doc);
    // Open succeeds in spite of the broken file: it reports the error, copies the file to the
    // backup name and goes on with an empty root.
    EXPECT_TRUE(vs.Open(project));
    ASSERT_EQ(MessageScript::records().size(), 1);
    EXPECT_TRUE(MessageScript::records().first().text.startsWith("Чтение файла Settings.xml: "));
    EXPECT_EQ(ReadFile(TViewSettings::BackupName(file)), broken);
    EXPECT_TRUE(doc.documentElement().firstChild().isNull());
    // A later change at close does not overwrite the kept copy.
    doc.documentElement().appendChild(doc.createElement("PopUpMnemos"));
    vs.Save();
    EXPECT_EQ(ReadFile(TViewSettings::BackupName(file)), broken);
    EXPECT_TRUE(ReadFile(file).contains("<PopUpMnemos/>"));
}
