#pragma once

// The project's own options (four INI sections of the project file) and the
// view settings file Scopix/Extensions/Settings.xml.

#include "passprecords.h"

#include <QDomDocument>
#include <QString>

#include <array>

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

// The open project's options (OpenProject().Options).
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

} // namespace scopix
