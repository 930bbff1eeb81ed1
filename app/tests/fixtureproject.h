/*
 * Builds a project folder out of string literals and reads folders back for comparison.
 * WriteFixtureProject clears the target, then calls the text builders and writes what they return.
 * The mnemo list and the mnemo files both draw on FixtureMnemos, so ID, name and pop-up flag agree
 * between them. The builders use no clock and no random values: equal arguments give equal bytes,
 * and a Snapshot before and after a run shows what the run changed.
 */
#pragma once

// A small project for the whole-program tests: passports of one group without
// a server, two branches, three mnemos of which one is a pop-up, and the view
// settings, each file as the program itself writes it, so that a run that
// changes nothing leaves every byte as it was.

#include "programcopy.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QString>

namespace programtest {

// The strings go into the XML unescaped, so name must hold no ampersand or less-than sign. id also
// names the mnemo's file; only the ID attribute inside that file gets braces.
struct FixtureMnemo
{
    const char *id; // GUID without braces
    const char *name;
    bool popUp;
};

// In tree order: the pop-up comes first in its branch, so the start mnemo
// chosen from the run-mode tree is the second one.
inline const FixtureMnemo FixtureMnemos[] = {
    {"7A2B0C11-1111-4E22-8A33-0C0D0E0F1001", "Окно задвижки", true},
    {"7A2B0C11-1111-4E22-8A33-0C0D0E0F1002", "Обзор цеха", false},
    {"7A2B0C11-1111-4E22-8A33-0C0D0E0F1003", "Насосная", false},
};

// name fills one line of the text, so it must hold no line break.
inline QByteArray FixtureProjectText(const QString &name)
{
    QByteArray text = "ScopixOPC project file\n\n[Info]\nProjectName=" + name.toUtf8() +
                      "\n\n[Options]\n"
                      "PollingPeriod=500\nControlTimeOut=5\nChangeBkColorToPrint=0\n"
                      "Default_BestFit=0\nFullScreen=0\nStatusBarVisible=1\n"
                      "MainToolBarVisible=1\nAdjustToolBarVisible=1\nMainMenuToolBarVisible=1\n"
                      "MagnifierToolBarVisible=1\nDisablePlayback=1\nPlaybackAny=1\n"
                      "PlaybackPasspHead=$00$00$00$0000\nPlaybackDeltaSec=300\n"
                      "PlaybackToolBarVisible=0\nLockBottomDock=0\nPlugInsMenuInAdjustOnly=0\n"
                      "ShowMainMenuInNormalMode=0\nFixedBottomDockSiteHeight=0\n"
                      "MinBottomDockSiteHeight=62\nMaxBottomDockSiteHeight=400\n"
                      "DisableSomeHotKeysInWorkMode=0\n\n[AlarmColors]\n"
                      "AMAColor=255\nPMAColor=16711935\nNormalColor=65280\nPMIColor=16776960\n"
                      "AMIColor=16777215\n\n[Misc]\nPicturesInitialDir=\n\n[CustomColors]\n";
    for (int i = 0; i < 16; ++i)
        text += QByteArray::number(i) + "=000000\n";
    return text;
}

inline QByteArray FixturePassports()
{
    // The XML declaration must be the very first bytes of the file, so the text starts right after
    // the opening parenthesis. Line breaks and indents in the literal are data too: reformatting
    // them changes the file.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<GroupsList>
  <Group Id="3">
    <Name>Местные  [1000 ms]</Name>
    <OPCServer>Нет</OPCServer>
    <Period>1000</Period>
    <AnalogPassportsList>
      <Passp ID="1">
        <PasspCipher>ZR1</PasspCipher>
        <PasspName>Задание расхода</PasspName>
        <Measure>м3/ч</Measure>
        <TagName/>
        <UpBorder>50</UpBorder>
        <DownBorder>0</DownBorder>
        <CrashBorder IsUse="false">
          <UpBorder>0</UpBorder>
          <DownBorder>0</DownBorder>
        </CrashBorder>
        <PreCrashBorder IsUse="false">
          <UpBorder>0</UpBorder>
          <DownBorder>0</DownBorder>
        </PreCrashBorder>
        <ProcessType>0</ProcessType>
        <RequestServer IsUse="false">
          <WriteAccess>true</WriteAccess>
          <ReadAccess>true</ReadAccess>
          <TagUpBorder>50</TagUpBorder>
          <TagDownBorder>0</TagDownBorder>
        </RequestServer>
      </Passp>
    </AnalogPassportsList>
    <DigitPassportsList/>
  </Group>
</GroupsList>
)";
}

inline QByteArray FixtureListEntry(const FixtureMnemo &m)
{
    return QByteArray("    <Mnemo ID=\"") + m.id + "\">\n      <Name>" + m.name +
           "</Name>\n      <Comments/>\n      <Engineering>false</Engineering>\n"
           "      <PopUp>" +
           (m.popUp ? "true" : "false") +
           "</PopUp>\n      <AutoLoad>false</AutoLoad>\n"
           "      <ParamList>\n        <FlowletPar>$00$03$01$0001</FlowletPar>\n"
           "      </ParamList>\n    </Mnemo>\n";
}

inline QByteArray FixtureMnemoList(const QString &name)
{
    // Entries are taken by index: 0 and 1 go to the first branch, 2 to the second. A mnemo added
    // to FixtureMnemos gets its file from WriteFixtureProject, but is listed only once it is added
    // here as well.
    const FixtureMnemo *m = FixtureMnemos;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MnemoList ProjectName=\"" + name.toUtf8() +
           "\">\n  <Branch Name=\"Цех 1\">\n" + FixtureListEntry(m[0]) + FixtureListEntry(m[1]) +
           "  </Branch>\n  <Branch Name=\"Цех 2\">\n" + FixtureListEntry(m[2]) +
           "  </Branch>\n</MnemoList>\n";
}

inline QByteArray FixtureMnemoFile(const FixtureMnemo &m)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Mnemo ID=\"{") + m.id +
           "}\">\n  <Name>" + m.name +
           "</Name>\n  <Comments/>\n  <BkColor>12632256</BkColor>\n  <BkFileName/>\n"
           "  <Engineering>false</Engineering>\n  <Width>400</Width>\n  <Height>300</Height>\n"
           "  <StretchBk>false</StretchBk>\n  <Scaleable>true</Scaleable>\n"
           "  <LastEditTime>46374.5</LastEditTime>\n  <LastEditUser>test</LastEditUser>\n"
           "  <NeverStop>false</NeverStop>\n  <NeverUnload>false</NeverUnload>\n  <PopUp>" +
           (m.popUp ? "true" : "false") +
           "</PopUp>\n  <AutoLoad>false</AutoLoad>\n  <ScreenCenter>false</ScreenCenter>\n"
           "  <PopUpMax>false</PopUpMax>\n  <TileBk>false</TileBk>\n"
           "  <ParamList>\n    <FlowletPar>$00$03$01$0001</FlowletPar>\n  </ParamList>\n"
           "  <Controls/>\n  <Groups/>\n</Mnemo>\n";
}

// Writes the project into folder; returns the project file, empty on failure.
inline QString WriteFixtureProject(const QString &folder, const QString &name,
                                   bool withPassports = true)
{
    // Deletes whatever folder held, so pass only a path the test may lose. Files left from an
    // earlier run would otherwise turn up in Snapshot.
    QDir(folder).removeRecursively();
    const QString file = folder + "/Fixture.sop";
    // From here on the first failure makes each later "ok &&" skip its write; the folder then
    // stays partly written and the result is an empty string.
    bool ok = WriteBytes(file, FixtureProjectText(name));
    // Without passports the Pasports folder is still made, only empty.
    if (withPassports)
        ok = ok && WriteBytes(folder + "/Pasports/PasspsOPC.xml", FixturePassports());
    else
        ok = ok && QDir().mkpath(folder + "/Pasports");
    ok = ok && WriteBytes(folder + "/Scopix/Mnemos/MnemoList.xml", FixtureMnemoList(name));
    for (const FixtureMnemo &m : FixtureMnemos)
        ok = ok && WriteBytes(folder + "/Scopix/Mnemos/" + m.id + ".xml", FixtureMnemoFile(m));
    ok = ok && WriteBytes(folder + "/Scopix/Extensions/Settings.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings/>\n");
    return ok ? file : QString();
}

// Every file below folder with its bytes, by relative path.
inline QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    // The map sorts by path, so the order in which the iterator finds files does not affect a
    // comparison. Empty folders leave no entry.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative keys such as Scopix/Mnemos/MnemoList.xml let snapshots of two different folders
        // be compared directly.
        files.insert(QDir(folder).relativeFilePath(path), ReadBytes(path));
    }
    return files;
}

} // namespace programtest
