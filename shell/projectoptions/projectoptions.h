#pragma once

// The project's own options (four INI sections of the project file), the view
// settings file Scopix/Extensions/Settings.xml and the new-project rules.

#include "passprecords.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace scopix {

struct TProjectOptions
{
    // [Options]
    int PollingPeriod = 500;
    int ControlTimeOut = 5;
    bool ChangeBkColorToPrint = false;
    bool Default_BestFit = false;
    bool LockBottomDock = false;
    bool FullScreen = false;
    bool StatusBarVisible = true; // the status bar's own visibility is the default
    bool MainToolBarVisible = true;
    bool AdjustToolBarVisible = true;
    bool MainMenuToolBarVisible = true;
    bool MagnifierToolBarVisible = true;
    bool DisablePlayback = true; // written only: playback stays disabled
    bool PlaybackAny = true;
    TPasspHead PlaybackPasspHead;
    int PlaybackDeltaSec = 300;
    bool PlaybackToolBarVisible = false;
    bool PlugInsMenuInAdjustOnly = false;
    bool ShowMainMenuInNormalMode = false;
    bool FixedBottomDockSiteHeight = false;
    int MinBottomDockSiteHeight = 62;
    int MaxBottomDockSiteHeight = 400;
    bool DisableSomeHotKeysInWorkMode = false;
    // [AlarmColors], Windows colour integers
    qint32 AMAColor = 255;
    qint32 PMAColor = 16711935;
    qint32 NormalColor = 65280;
    qint32 PMIColor = 16776960;
    qint32 AMIColor = 16777215;
    // [Misc]
    QString PicturesInitialDir;
    // [CustomColors] "0".."15": six hex digits each
    std::array<QString, 16> CustomColors = DefaultCustomColors();

    static std::array<QString, 16> DefaultCustomColors();
};

// The options of the program: they live from the first opening to the end, so
// a key missing from the next project keeps the value of the one before.
TProjectOptions &ProjectOptions();

// Reads the sections into o, each key with o's value as default. A missing
// file reads as empty; a failure ends reading silently, keeping what was read.
void LoadOptions(const QString &projectFile, TProjectOptions &o);
// Writes them back in the fixed key order; existing keys keep their place.
// Unless quiet, a failure shows "Не удалось сохранить настройки проекта".
bool SaveOptions(const QString &projectFile, const TProjectOptions &o, bool quiet);

// "$SS$TT$GG$NNNN"; cut into its four fields, each 0 when it is no number.
TPasspHead ReadPlaybackPasspHead(const QString &text);

// The view-settings file of one open project.
class TViewSettings
{
public:
    explicit TViewSettings(QDomDocument *doc = nullptr) : m_doc(doc) {}
    void SetDocument(QDomDocument *doc) { m_doc = doc; }
    QDomDocument *Document() const { return m_doc; }

    // <project folder>/Scopix/Extensions/Settings.xml
    static QString FileName(const QString &projectFile);
    static QString BackupName(const QString &fileName);

    // Creates the folder and a missing file, then loads it. An unreadable file
    // is reported, copied to the backup and replaced by an empty document.
    // Never throws; false when no usable file is behind the document.
    bool Open(const QString &projectFile);
    // When the document changed: the file is copied to the backup and the
    // document written. The document is emptied in any case.
    void Save();
    bool Active() const { return m_active; }
    bool Modified() const;

private:
    QDomDocument *m_doc;
    QString m_fileName;
    QString m_loadedText;
    bool m_active = false;
    bool m_writable = false;
    bool m_backupIsUnreadable = false;
};

// A new project file. The steps before the user's last say ask only; the
// file system is touched by CreateProjectFiles once the switch was agreed.
struct TNewProject
{
    QString FileName;
    QString ProjectName;
};
// Why the new file cannot replace an existing one: its ".BAK" exists already.
// Empty when the new project can be made.
QString CheckNewProjectFile(const QString &fileName);
// Renames an existing file to ".BAK", writes the stub file and creates the
// passport folder with an empty passport file when the folder is missing.
// False with the user's text in error.
bool CreateProjectFiles(const TNewProject &project, QString *error);
QString BakFileName(const QString &fileName);
QByteArray ProjectStub(const QString &projectName);

// The input box of the program; in scripted runs it answers the default.
using InputQueryFunc = std::function<QString(const QString &caption, const QString &prompt,
                                             const QString &defaultValue)>;
void SetInputQuery(InputQueryFunc f);
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue);

} // namespace scopix
