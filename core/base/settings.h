#pragma once

// The program's per-user settings: one process-wide record with built-in
// defaults, read from the registry at start and written back at shut-down.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUuid>

namespace scopix {

inline const QString ProgramKeyPath = QStringLiteral("Software\\QRM\\ScopixOPC");
inline const QString SettingsKeyPath = QStringLiteral("Software\\QRM\\ScopixOPC\\Scopix");

// One opened registry key as the settings see it. Reads tell a missing value
// from one of another type, because the group rule depends on it.
class ValueKey
{
public:
    enum class Read { Ok, Missing, WrongType };

    virtual ~ValueKey() = default;
    virtual Read readNumber(const QString &name, quint32 &value) = 0;
    virtual Read readString(const QString &name, QString &value) = 0;
    virtual Read readBinary(const QString &name, QByteArray &value) = 0;
    // A value of any type with that name.
    virtual bool hasValue(const QString &name) = 0;
    virtual bool writeNumber(const QString &name, quint32 value) = 0;
    virtual bool writeString(const QString &name, const QString &value) = 0;
    virtual bool writeBinary(const QString &name, const QByteArray &value) = 0;
};

struct TSettings
{
    bool OneCopy = false;                   // group 1
    bool Splash = true;                     // 2
    bool Sound = false;                     // 3
    bool CloseConfirm = false;              // 4
    bool MODeleteConfirm = false;           // 4
    bool MnemoDeleteConfirm = true;         // 4
    bool DisplayGrid = true;                // 5
    int GridSizeX = 8;                      // 5
    int GridSizeY = 8;                      // 5
    bool SnapToGrid = false;                // 5
    QUuid LastLoadedMnemoID;                // 6
    int MaxLoadedMnemoQuan = 5;             // 7
    int MagnifierStep = 50;                 // 8
    double MaxMnemoScale = 2.5;             // 8
    int MaxMnemoWidth = 8192;               // 9
    int MaxMnemoHeight = 8192;              // 9
    bool AlphaBlend = false;                // 10
    int AlphaBlendValue = 222;              // 10
    bool RemCheckBoxChecked = false;        // 10
    bool AutoMnemoChange = false;           // 11
    int AutoMnemoChangeIntervalSec = 10;    // 11
    int BottomDockSiteHeight = 84;          // 12
    int BottomActivePage = 0;               // 12
    bool StoreMnemoScalePos = false;        // 13
    bool PopUpFormHasTaskbarButton = false; // 14
    bool HidePasspInfoForm = false;         // 15
    int UndoDepth = 250;                    // 16
    bool DockProjectTree = false;           // 17
    int DockProjectTreeWidth = 255;         // 17
    bool Log = false;                       // own guard, with the log
    int LogLimit = 102400;                  // own guard, with the log

    bool operator==(const TSettings &) const = default;
};

// The process's settings; every module reads and changes them directly.
TSettings &Settings();

// Reads and writes the settings by value groups. A value that is missing, of
// another type or unusable ends its group: the rest keeps the defaults. At
// write-back a value that is stored but was not read is left alone unless it
// was changed since, so defaults never overwrite what the user stored.
class SettingsStore
{
public:
    // key: the opened settings key, or null when it could not be opened.
    void read(TSettings &s, ValueKey *key);
    void write(const TSettings &s, ValueKey *key);
    // Log and LogLimit, each in a guard of its own (the log reads and writes them).
    void readLog(TSettings &s, ValueKey *key);
    void writeLog(const TSettings &s, ValueKey *key);

    // Names stored but not read (tests and diagnostics).
    QSet<QString> leftAlone() const { return m_leftAlone; }

private:
    TSettings m_asRead;
    QSet<QString> m_leftAlone;
};

} // namespace scopix
