/*
 * Moves the program's settings between TSettings and a ValueKey by walking two tables that link
 * each stored name to a member, a group and an optional limit. Members of different types go
 * through one variant, and std::visit picks the stored form: a number, eight bytes or a GUID text.
 * A failed entry ends its group, so the later entries of that group are passed over. SettingsStore
 * keeps a snapshot of what was read and the names it could not take over, and its write skips
 * those names while their settings are unchanged.
 */
#include "settings.h"

#include "sxforms.h"
#include "sxutils.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <variant>

namespace scopix {

namespace {

using Member =
    std::variant<bool TSettings::*, int TSettings::*, double TSettings::*, QUuid TSettings::*>;

// Limits applied after a value is read; false rejects the value like a wrong type.
using Limit = bool (*)(TSettings &);

struct Entry
{
    // The registry value's name in Latin-1; it also identifies the entry in the store's set of
    // names left alone.
    const char *name;
    int group; // 0: Log and LogLimit, each in a guard of its own
    Member member;
    Limit limit = nullptr;
};

int LowByte(int v)
{
    // Keeps the lowest eight bits, as a byte-sized field would: 300 becomes 44 and -1 becomes 255.
    return v & 0xFF;
}

// The options dialog's ranges: stored values outside them would stall the
// grid painter or divide by zero further on.
bool LimitGridX(TSettings &s)
{
    // The byte is cut before the range is applied, so 300 becomes 44 and then 32, while 256
    // becomes 0 and then 2.
    s.GridSizeX = std::clamp(LowByte(s.GridSizeX), 2, 32);
    return true;
}
bool LimitGridY(TSettings &s)
{
    s.GridSizeY = std::clamp(LowByte(s.GridSizeY), 2, 32);
    return true;
}
bool LimitLoadedQuan(TSettings &s)
{
    s.MaxLoadedMnemoQuan = std::max(s.MaxLoadedMnemoQuan, 2);
    return true;
}
bool LimitMagnifier(TSettings &s)
{
    s.MagnifierStep = std::clamp(s.MagnifierStep, 1, 100);
    return true;
}
bool LimitScale(TSettings &s)
{
    // Clamping does not help with NaN, whose comparisons are all false, so it would pass through;
    // it is rejected first, together with the infinities.
    if (!std::isfinite(s.MaxMnemoScale))
        return false;
    s.MaxMnemoScale = std::clamp(s.MaxMnemoScale, 1.0, 9.99);
    return true;
}
bool LimitAlpha(TSettings &s)
{
    // The result lies between 125 and 255 and so fits the std::uint8_t that the dialogs receive.
    s.AlphaBlendValue = std::max(LowByte(s.AlphaBlendValue), 125);
    return true;
}
bool LimitInterval(TSettings &s)
{
    s.AutoMnemoChangeIntervalSec = std::clamp(s.AutoMnemoChangeIntervalSec, 1, 1000);
    return true;
}
bool LimitUndo(TSettings &s)
{
    s.UndoDepth = std::max(s.UndoDepth, 5);
    return true;
}
bool LimitLogLimit(TSettings &s)
{
    // The upper bound is 1073741824, which still fits an int.
    s.LogLimit = std::clamp(s.LogLimit, 1024, 1048576 * 1024);
    return true;
}

// Entries of one group must stay next to each other and in this order. Reading and writing
// remember only the last failed group, and a failure affects just the entries after it: if
// GridSizeX fails, GridSizeY and SnapToGrid are skipped, but DisplayGrid keeps its value.
const Entry Entries[] = {
    {"OneCopy", 1, &TSettings::OneCopy},
    {"Splash", 2, &TSettings::Splash},
    {"Sound", 3, &TSettings::Sound},
    {"CloseConfirm", 4, &TSettings::CloseConfirm},
    {"MODeleteConfirm", 4, &TSettings::MODeleteConfirm},
    {"MnemoDeleteConfirm", 4, &TSettings::MnemoDeleteConfirm},
    {"DisplayGrid", 5, &TSettings::DisplayGrid},
    {"GridSizeX", 5, &TSettings::GridSizeX, LimitGridX},
    {"GridSizeY", 5, &TSettings::GridSizeY, LimitGridY},
    {"SnapToGrid", 5, &TSettings::SnapToGrid},
    {"LastLoadedMnemoID", 6, &TSettings::LastLoadedMnemoID},
    {"MaxLoadedMnemoQuan", 7, &TSettings::MaxLoadedMnemoQuan, LimitLoadedQuan},
    {"MagnifierStep", 8, &TSettings::MagnifierStep, LimitMagnifier},
    {"MaxMnemoScale", 8, &TSettings::MaxMnemoScale, LimitScale},
    {"MaxMnemoWidth", 9, &TSettings::MaxMnemoWidth},
    {"MaxMnemoHeight", 9, &TSettings::MaxMnemoHeight},
    {"AlphaBlend", 10, &TSettings::AlphaBlend},
    {"AlphaBlendValue", 10, &TSettings::AlphaBlendValue, LimitAlpha},
    {"RemCheckBoxChecked", 10, &TSettings::RemCheckBoxChecked},
    {"AutoMnemoChange", 11, &TSettings::AutoMnemoChange},
    {"AutoMnemoChangeIntervalSec", 11, &TSettings::AutoMnemoChangeIntervalSec, LimitInterval},
    {"BottomDockSiteHeight", 12, &TSettings::BottomDockSiteHeight},
    {"BottomActivePage", 12, &TSettings::BottomActivePage},
    {"StoreMnemoScalePos", 13, &TSettings::StoreMnemoScalePos},
    {"PopUpFormHasTaskbarButton", 14, &TSettings::PopUpFormHasTaskbarButton},
    {"HidePasspInfoForm", 15, &TSettings::HidePasspInfoForm},
    {"UndoDepth", 16, &TSettings::UndoDepth, LimitUndo},
    {"DockProjectTree", 17, &TSettings::DockProjectTree},
    {"DockProjectTreeWidth", 17, &TSettings::DockProjectTreeWidth},
};

const Entry LogEntries[] = {
    {"Log", 0, &TSettings::Log},
    {"LogLimit", 0, &TSettings::LogLimit, LimitLogLimit},
};

QString NameOf(const Entry &e)
{
    return QString::fromLatin1(e.name);
}

// Reads one value into s; false ends the group.
bool ReadEntry(const Entry &e, TSettings &s, ValueKey &key)
{
    const QString name = NameOf(e);
    bool ok = false;
    // A return inside the lambda leaves only the lambda; ok is then still false and the entry
    // counts as failed.
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int>) {
                quint32 raw = 0;
                if (key.readNumber(name, raw) != ValueKey::Read::Ok)
                    return;
                // Any number but zero is true. An int takes the 32 bits as signed, so 0xFFFFFFFF
                // reads as -1, the reverse of the cast in WriteEntry.
                if constexpr (std::is_same_v<T, bool>)
                    s.*member = raw != 0;
                else
                    s.*member = static_cast<qint32>(raw);
                ok = true;
            } else if constexpr (std::is_same_v<T, double>) {
                QByteArray raw;
                // A double is stored as exactly eight bytes, low byte first; another length is
                // treated like a wrong type.
                if (key.readBinary(name, raw) != ValueKey::Read::Ok || raw.size() != 8)
                    return;
                s.*member = qFromLittleEndian<double>(raw.constData());
                ok = true;
            } else {
                QString text;
                if (key.readString(name, text) != ValueKey::Read::Ok)
                    return;
                const auto id = sx::ParseGuid(text);
                if (!id)
                    return;
                s.*member = *id;
                ok = true;
            }
        },
        e.member);
    // The limit works on the member already stored in s, so a rejected value is left behind there.
    // Callers therefore pass a trial copy.
    if (ok && e.limit)
        ok = e.limit(s);
    return ok;
}

bool WriteEntry(const Entry &e, const TSettings &s, ValueKey &key)
{
    const QString name = NameOf(e);
    return std::visit(
        [&](auto member) -> bool {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, bool>)
                return key.writeNumber(name, s.*member ? 1u : 0u);
            else if constexpr (std::is_same_v<T, int>)
                return key.writeNumber(name, static_cast<quint32>(s.*member));
            else if constexpr (std::is_same_v<T, double>) {
                // Fixed byte order, matching ReadEntry, whatever the machine's own order is.
                QByteArray raw(8, '\0');
                qToLittleEndian<double>(s.*member, raw.data());
                return key.writeBinary(name, raw);
            } else
                return key.writeString(name, sx::GuidToString(s.*member));
        },
        e.member);
}

bool SameValue(const Entry &e, const TSettings &a, const TSettings &b)
{
    return std::visit([&](auto member) { return a.*member == b.*member; }, e.member);
}

void CopyValue(const Entry &e, TSettings &to, const TSettings &from)
{
    std::visit([&](auto member) { to.*member = from.*member; }, e.member);
}

} // namespace

TSettings &Settings()
{
    // The initialiser runs once, on the first call, and registers the transparency source along
    // the way. That callback calls Settings() itself, so it must not be invoked before the
    // initialiser has returned: entering it again is undefined.
    static TSettings settings = [] {
        // Dialogs of the layers below read the transparency option from here.
        sx::SetDialogTransparencySource([] {
            return sx::TDialogTransparency{Settings().AlphaBlend,
                                           static_cast<std::uint8_t>(Settings().AlphaBlendValue)};
        });
        return TSettings{};
    }();
    return settings;
}

void SettingsStore::read(TSettings &s, ValueKey *key)
{
    // Marks from an earlier read are dropped, since a value may have become readable since.
    for (const Entry &e : Entries)
        m_leftAlone.remove(NameOf(e));
    if (key) {
        // No group has the number -1, so nothing is skipped at the start.
        int failedGroup = -1;
        for (const Entry &e : Entries) {
            if (e.group == failedGroup) {
                // A value skipped with its group is marked if it exists, so that a later write
                // does not replace it with a setting that was never read from it.
                if (key->hasValue(NameOf(e)))
                    m_leftAlone.insert(NameOf(e));
                continue;
            }
            // Read into a copy and take over just this one member, so a value turned down by its
            // limit never reaches s.
            TSettings trial = s;
            if (ReadEntry(e, trial, *key)) {
                CopyValue(e, s, trial);
                continue;
            }
            failedGroup = e.group;
            if (key->hasValue(NameOf(e)))
                m_leftAlone.insert(NameOf(e));
        }
    }
    // The snapshot is taken after limits and without a key too; write() compares against it to see
    // what has changed since the read.
    for (const Entry &e : Entries)
        CopyValue(e, m_asRead, s);
}

void SettingsStore::write(const TSettings &s, ValueKey *key)
{
    if (!key)
        return;
    int failedGroup = -1;
    for (const Entry &e : Entries) {
        if (e.group == failedGroup)
            continue;
        // An unread value stays as stored while its setting is unchanged. Once the program changes
        // the setting, the comparison fails and the new value is written over it.
        if (m_leftAlone.contains(NameOf(e)) && SameValue(e, s, m_asRead))
            continue;
        // A failed write gives up the rest of its group; the next group is tried again.
        if (!WriteEntry(e, s, *key))
            failedGroup = e.group;
    }
}

void SettingsStore::readLog(TSettings &s, ValueKey *key)
{
    // Unlike read(), this does not look at groups: a bad Log value does not keep LogLimit from
    // being read. Only the marks and snapshot members of these two entries are touched.
    for (const Entry &e : LogEntries) {
        m_leftAlone.remove(NameOf(e));
        if (key) {
            TSettings trial = s;
            if (ReadEntry(e, trial, *key))
                CopyValue(e, s, trial);
            else if (key->hasValue(NameOf(e)))
                m_leftAlone.insert(NameOf(e));
        }
        CopyValue(e, m_asRead, s);
    }
}

void SettingsStore::writeLog(const TSettings &s, ValueKey *key)
{
    if (!key)
        return;
    for (const Entry &e : LogEntries) {
        if (m_leftAlone.contains(NameOf(e)) && SameValue(e, s, m_asRead))
            continue;
        // The result is not used, so LogLimit is still written when Log fails.
        WriteEntry(e, s, *key);
    }
}

} // namespace scopix
