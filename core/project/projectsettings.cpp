/*
 * Moves the project's options between TProjectOptions and the project's INI file, and looks after
 * the view-settings XML document from opening to saving. The options are table driven: an entry
 * pairs a key with a pointer to a member, LoadOptions walks ReadOrder and finds each entry in
 * WriteOrder, and SaveOptions walks WriteOrder itself. TViewSettings works on a document given
 * from outside: Open fills it and remembers its text, Modified compares with that text, and Save
 * writes on a difference and empties the document. Open must therefore run again before the next
 * use.
 */
#include "projectsettings.h"

#include "inifile.h"
#include "log.h"
#include "messages.h"
#include "mnemoxml.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace scopix {

namespace {

const QString SecOptions = QStringLiteral("Options");
const QString SecAlarm = QStringLiteral("AlarmColors");
const QString SecMisc = QStringLiteral("Misc");
const QString SecCustom = QStringLiteral("CustomColors");

// Head is the kind of PlaybackPasspHead alone, which is stored as formatted text and named
// directly in the switches instead of being reached through a member pointer.
enum class Kind { Int, Bool, Head };
struct OptionKey
{
    const char *key;
    Kind kind;
    // The kind tells which of i and b may be used. The other is a null member pointer, and for
    // Head both are, so applying one without testing the kind is undefined behaviour.
    int TProjectOptions::*i;
    bool TProjectOptions::*b;
};
constexpr OptionKey IntKey(const char *k, int TProjectOptions::*m)
{
    return {k, Kind::Int, m, {}};
}
constexpr OptionKey BoolKey(const char *k, bool TProjectOptions::*m)
{
    return {k, Kind::Bool, {}, m};
}

using O = TProjectOptions;
// The order in which the keys are written.
const OptionKey WriteOrder[] = {
    IntKey("PollingPeriod", &O::PollingPeriod),
    IntKey("ControlTimeOut", &O::ControlTimeOut),
    BoolKey("ChangeBkColorToPrint", &O::ChangeBkColorToPrint),
    BoolKey("Default_BestFit", &O::Default_BestFit),
    BoolKey("FullScreen", &O::FullScreen),
    BoolKey("StatusBarVisible", &O::StatusBarVisible),
    BoolKey("MainToolBarVisible", &O::MainToolBarVisible),
    BoolKey("AdjustToolBarVisible", &O::AdjustToolBarVisible),
    BoolKey("MainMenuToolBarVisible", &O::MainMenuToolBarVisible),
    BoolKey("MagnifierToolBarVisible", &O::MagnifierToolBarVisible),
    BoolKey("DisablePlayback", &O::DisablePlayback),
    BoolKey("PlaybackAny", &O::PlaybackAny),
    {"PlaybackPasspHead", Kind::Head, {}, {}},
    IntKey("PlaybackDeltaSec", &O::PlaybackDeltaSec),
    BoolKey("PlaybackToolBarVisible", &O::PlaybackToolBarVisible),
    BoolKey("LockBottomDock", &O::LockBottomDock),
    BoolKey("PlugInsMenuInAdjustOnly", &O::PlugInsMenuInAdjustOnly),
    BoolKey("ShowMainMenuInNormalMode", &O::ShowMainMenuInNormalMode),
    BoolKey("FixedBottomDockSiteHeight", &O::FixedBottomDockSiteHeight),
    IntKey("MinBottomDockSiteHeight", &O::MinBottomDockSiteHeight),
    IntKey("MaxBottomDockSiteHeight", &O::MaxBottomDockSiteHeight),
    BoolKey("DisableSomeHotKeysInWorkMode", &O::DisableSomeHotKeysInWorkMode),
};

// Reading follows the table order: LockBottomDock right after Default_BestFit.
const char *const ReadOrder[] = {
    "PollingPeriod",           "ControlTimeOut",           "ChangeBkColorToPrint",
    "Default_BestFit",         "LockBottomDock",           "FullScreen",
    "StatusBarVisible",        "MainToolBarVisible",       "AdjustToolBarVisible",
    "MainMenuToolBarVisible",  "MagnifierToolBarVisible",  "PlaybackAny",
    "PlaybackPasspHead",       "PlaybackDeltaSec",         "PlaybackToolBarVisible",
    "PlugInsMenuInAdjustOnly", "ShowMainMenuInNormalMode", "FixedBottomDockSiteHeight",
    "MinBottomDockSiteHeight", "MaxBottomDockSiteHeight",  "DisableSomeHotKeysInWorkMode",
};

// Gives nullptr for an unknown key, but LoadOptions dereferences the result at once. A name added
// to ReadOrder must therefore have its entry in WriteOrder too.
const OptionKey *FindKey(const char *name)
{
    for (const OptionKey &k : WriteOrder)
        if (qstrcmp(k.key, name) == 0)
            return &k;
    return nullptr;
}

struct AlarmKey
{
    const char *key;
    qint32 TProjectOptions::*m;
};
const AlarmKey AlarmKeys[] = {
    {"AMAColor", &O::AMAColor}, {"PMAColor", &O::PMAColor}, {"NormalColor", &O::NormalColor},
    {"PMIColor", &O::PMIColor}, {"AMIColor", &O::AMIColor},
};

int NumberOrZero(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // A leading "$" selects hexadecimal: "$1F" gives 31 and "12" gives 12. A lone "$", empty text
    // or a number too large for int gives 0.
    const int v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toInt(&ok, 16) : t.toInt(&ok, 10);
    return ok ? v : 0;
}

bool IsHexColor(const QString &text)
{
    bool ok = false;
    // The text must parse as a hexadecimal number that fits 32 bits: "00FF80" passes, "GG0000"
    // does not.
    text.toUInt(&ok, 16);
    return ok && !text.isEmpty();
}

QString ProjectFolder(const QString &projectFile)
{
    return QFileInfo(projectFile).absolutePath();
}

} // namespace

std::array<QString, 16> TProjectOptions::DefaultCustomColors()
{
    std::array<QString, 16> c;
    c.fill(QStringLiteral("000000"));
    return c;
}

TPasspHead ReadPlaybackPasspHead(const QString &text)
{
    // The fields are cut by position, three characters each for the first three and five for the
    // last. "$01$02$0A$0010" gives 1, 2, 10 and 16. Text that is too short yields empty pieces,
    // which become 0.
    return TPasspHead::make(
        std::uint8_t(NumberOrZero(text.mid(0, 3))), std::uint8_t(NumberOrZero(text.mid(3, 3))),
        std::uint8_t(NumberOrZero(text.mid(6, 3))), std::uint16_t(NumberOrZero(text.mid(9, 5))));
}

void LoadOptions(const QString &projectFile, TProjectOptions &o)
{
    try {
        IniFile ini(projectFile);
        // An existing file that cannot be loaded leaves o untouched, while a missing one goes on
        // with an empty ini, so the defaults taken from o come back.
        if (QFileInfo::exists(projectFile) && !ini.load())
            return;
        // Replaced bytes are only logged; reading continues with the text as it was repaired.
        if (!ini.badByteLines().isEmpty()) {
            QStringList lines;
            for (int n : ini.badByteLines())
                lines << QString::number(n);
            WriteLog(QStringLiteral("Файл \"%1\": байты не в UTF-8 заменены, строки %2")
                         .arg(projectFile, lines.join(QStringLiteral(", "))));
        }
        for (const char *name : ReadOrder) {
            const OptionKey &k = *FindKey(name);
            const QString key = QString::fromLatin1(k.key);
            switch (k.kind) {
            case Kind::Int:
                o.*k.i = ini.readInteger(SecOptions, key, o.*k.i);
                break;
            case Kind::Bool:
                o.*k.b = ini.readBool(SecOptions, key, o.*k.b);
                break;
            case Kind::Head:
                // The default is formatted to text and parsed back, so PasspHeadStr and
                // ReadPlaybackPasspHead must agree on the layout, or a missing key would change
                // the value.
                o.PlaybackPasspHead = ReadPlaybackPasspHead(
                    ini.readString(SecOptions, key, PasspHeadStr(o.PlaybackPasspHead)));
                break;
            }
        }
        for (const AlarmKey &k : AlarmKeys)
            o.*k.m = ini.readInteger(SecAlarm, QString::fromLatin1(k.key), o.*k.m);
        o.PicturesInitialDir =
            ini.readString(SecMisc, QStringLiteral("PicturesInitialDir"), o.PicturesInitialDir);
        for (int n = 0; n < 16; ++n) {
            const QString v = ini.readString(SecCustom, QString::number(n), o.CustomColors[n]);
            // The check also covers the default taken from o. A stored "red" becomes "000000",
            // while "00FF80" is kept.
            o.CustomColors[n] = IsHexColor(v) ? v : QStringLiteral("000000");
        }
    } catch (...) {
        // what was read so far stays
    }
}

bool SaveOptions(const QString &projectFile, const TProjectOptions &o, bool quiet)
{
    try {
        IniFile ini(projectFile);
        // Loading first keeps the keys that are not written here. A failed load must end the save,
        // since going on would replace the file's content with these options alone.
        if (QFileInfo::exists(projectFile) && !ini.load())
            throw std::runtime_error(ini.errorString().toStdString());
        for (const OptionKey &k : WriteOrder) {
            const QString key = QString::fromLatin1(k.key);
            switch (k.kind) {
            case Kind::Int:
                ini.writeInteger(SecOptions, key, o.*k.i);
                break;
            case Kind::Bool:
                ini.writeBool(SecOptions, key, o.*k.b);
                break;
            case Kind::Head:
                ini.writeString(SecOptions, key, PasspHeadStr(o.PlaybackPasspHead));
                break;
            }
        }
        for (const AlarmKey &k : AlarmKeys)
            ini.writeInteger(SecAlarm, QString::fromLatin1(k.key), o.*k.m);
        // A failure in these two sections is swallowed so that the options and alarm colours set
        // above are still saved.
        try {
            ini.writeString(SecMisc, QStringLiteral("PicturesInitialDir"), o.PicturesInitialDir);
            for (int n = 0; n < 16; ++n)
                ini.writeString(SecCustom, QString::number(n), o.CustomColors[n]);
        } catch (...) {
        }
        // Unchanged options leave the file alone (no rewrite, no new time stamp).
        QFile old(projectFile);
        // The comparison is byte for byte. A missing file fails to open and so goes on to be
        // written.
        if (old.open(QIODevice::ReadOnly) && old.readAll() == ini.toUtf8())
            return true;
        // The handle is released before the same path is written; on Windows an open handle can
        // block replacing the file.
        old.close();
        if (!ini.save())
            throw std::runtime_error(ini.errorString().toStdString());
        return true;
    } catch (const std::exception &e) {
        if (!quiet)
            ShowError(QStringLiteral("Не удалось сохранить настройки проекта\n\r") +
                      QString::fromStdString(e.what()));
        return false;
    }
}

QString TViewSettings::FileName(const QString &projectFile)
{
    return ProjectFolder(projectFile) + QStringLiteral("/Scopix/Extensions/Settings.xml");
}

QString TViewSettings::BackupName(const QString &fileName)
{
    QFileInfo fi(fileName);
    // completeBaseName drops only the last suffix, so "Settings.xml" becomes "Settings.~xml" in
    // the same folder.
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".~xml");
}

bool TViewSettings::Modified() const
{
    // Comparing the serialised text means that a change which was undone does not count. Each call
    // serialises the whole document.
    return m_active && m_doc && m_doc->toString() != m_loadedText;
}

bool TViewSettings::Open(const QString &projectFile)
{
    // The flags are cleared before the early return, so a failed Open leaves no state of the
    // previous project for Save to act on.
    m_active = m_writable = m_backupIsUnreadable = false;
    if (!m_doc || projectFile.isEmpty())
        return false;
    m_fileName = FileName(projectFile);
    QDir().mkpath(QFileInfo(m_fileName).path());
    // The document gets its root element before anything can fail, so it is usable in memory even
    // when the file is not.
    m_doc->setContent(QStringLiteral("<Settings/>"));
    m_active = true;
    QString error;
    // A missing file is created from the empty document. If that fails, the settings stay active
    // but not writable: edits live in memory and Save drops them.
    if (!QFileInfo::exists(m_fileName) && !mnxml::SaveDocument(*m_doc, m_fileName, &error)) {
        m_loadedText = m_doc->toString();
        return false;
    }
    QFile f(m_fileName);
    QString parseError;
    int line = 0;
    const bool opened = f.open(QIODevice::ReadOnly);
    // The order of the tests matters: parsing needs an open file, and the root's name is checked
    // last. An opened file with an empty parseError therefore means a wrong root element, which
    // the branches below rely on to choose the message.
    if (opened && m_doc->setContent(&f, &parseError, &line) &&
        m_doc->documentElement().tagName() == QLatin1String("Settings")) {
        m_writable = true;
    } else {
        if (opened && parseError.isEmpty())
            parseError = QStringLiteral("корневой элемент не Settings");
        else if (!opened)
            parseError = f.errorString();
        else
            parseError = QStringLiteral("%1 (строка %2)").arg(parseError).arg(line);
        f.close();
        LogAndShowError(QStringLiteral("Чтение файла Settings.xml: ") + parseError);
        m_doc->setContent(QStringLiteral("<Settings/>"));
        // The unreadable content is kept aside before the empty document replaces it.
        if (CopyFileAtomically(m_fileName, BackupName(m_fileName))) {
            m_backupIsUnreadable = true;
            m_writable = mnxml::SaveDocument(*m_doc, m_fileName, &error);
        }
    }
    // The baseline is the document's own serialisation, not the bytes of the file, so differences
    // in formatting alone do not make it look modified.
    m_loadedText = m_doc->toString();
    return m_writable;
}

void TViewSettings::Save()
{
    if (!m_doc)
        return;
    if (m_active && m_writable && Modified()) {
        // The copy of an unreadable file made at opening is worth more than an empty one.
        if (!m_backupIsUnreadable)
            CopyFileAtomically(m_fileName, BackupName(m_fileName));
        QString error;
        mnxml::SaveDocument(*m_doc, m_fileName, &error);
    }
    m_doc->clear();
    // Once inactive, a second Save writes nothing, and Modified returns false until the next Open.
    m_active = m_writable = m_backupIsUnreadable = false;
    m_loadedText.clear();
}

} // namespace scopix
