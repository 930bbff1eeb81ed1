#pragma once

// Plain records that cross every module border. Plug-in objects read value
// records in place through pointers, so every byte offset here is binding.

#include "sxmoiglobal.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

// Passport types as carried in the second byte of a head.
enum : std::uint8_t {
    PasspTypeAnalog = 1,
    PasspTypeDigit = 2,
};

// Value-record states.
enum : std::uint8_t {
    PasspStateNormal = 0,
    PasspStatePreAlarmMin = 1,
    PasspStatePreAlarmMax = 2,
    PasspStateAlarmMin = 3,
    PasspStateAlarmMax = 4,
    PasspStateNoConnection = 40,
    PasspStateBadValue = 41,
    PasspStateCopyFailed = 42,
    PasspStateQuadraticError = 44,
    PasspStateItemNotAdded = 45,
    PasspStateNotInHistory = 252,
    PasspStateNoHistoryData = 253,
    PasspStateNotPolled = 254,
};

// A state above this one is an error for display.
constexpr std::uint8_t PasspStateLastValid = 4;
// The poll copies value, kind and time stamp only up to this state.
constexpr std::uint8_t PasspStateLastCopied = 6;

#pragma pack(push, 1)

// Five packed bytes that address one passport.
struct TPasspHead
{
    std::uint8_t StationID = 0;
    std::uint8_t PasspType = 0;
    std::uint8_t GroupID = 0;
    std::uint8_t PasspIDBytes[2] = {0, 0}; // little-endian

    std::uint16_t passpID() const
    {
        return static_cast<std::uint16_t>(PasspIDBytes[0] | (PasspIDBytes[1] << 8));
    }
    void setPasspID(std::uint16_t id)
    {
        PasspIDBytes[0] = static_cast<std::uint8_t>(id & 0xFF);
        PasspIDBytes[1] = static_cast<std::uint8_t>(id >> 8);
    }

    static TPasspHead make(std::uint8_t station, std::uint8_t type, std::uint8_t group,
                           std::uint16_t id)
    {
        TPasspHead h;
        h.StationID = station;
        h.PasspType = type;
        h.GroupID = group;
        h.setPasspID(id);
        return h;
    }

    // An all-zero head means that no passport is set.
    bool isUndefined() const
    {
        return StationID == 0 && PasspType == 0 && GroupID == 0 && passpID() == 0;
    }

    // Same passport: all five bytes equal.
    friend bool operator==(const TPasspHead &a, const TPasspHead &b)
    {
        return std::memcmp(&a, &b, sizeof(TPasspHead)) == 0;
    }
};

// Windows FILETIME: 100 ns intervals since 1601-01-01 UTC.
using TFileTime = std::uint64_t;

// The 24-byte passport value record. Fields that are not naturally aligned are
// reached through accessors that copy bytes, never through casts.
struct TPassp
{
    TPasspHead Head;
    std::uint8_t Reserved[4];
    std::uint8_t TimestampBytes[8];
    std::uint8_t HistoryByte;
    std::uint8_t State;
    std::uint8_t ValueKind;
    std::uint8_t ValueBytes[4];

    TFileTime timestamp() const
    {
        TFileTime t;
        std::memcpy(&t, TimestampBytes, sizeof t);
        return t;
    }
    void setTimestamp(TFileTime t) { std::memcpy(TimestampBytes, &t, sizeof t); }

    float analogValue() const
    {
        float v;
        std::memcpy(&v, ValueBytes, sizeof v);
        return v;
    }
    void setAnalogValue(float v) { std::memcpy(ValueBytes, &v, sizeof v); }

    // Readers of a discrete value use the first value byte only.
    bool digitValue() const { return ValueBytes[0] != 0; }
    void setDigitValue(bool v)
    {
        std::memset(ValueBytes, 0, sizeof ValueBytes);
        ValueBytes[0] = v ? 1 : 0;
    }
    void setDigitByte(std::uint8_t b)
    {
        std::memset(ValueBytes, 0, sizeof ValueBytes);
        ValueBytes[0] = b;
    }
};

// Selector of a registration's polling group: 0 normal, anything else fast.
using TPasGroup = std::uint8_t;

// Alarm state of one passport as the alarm provider reports it.
struct TAlarmState
{
    bool Active = false;
    bool CheckedBack = false;
};

#pragma pack(pop)

static_assert(sizeof(TPasspHead) == 5, "passport head is 5 packed bytes");
static_assert(offsetof(TPasspHead, StationID) == 0);
static_assert(offsetof(TPasspHead, PasspType) == 1);
static_assert(offsetof(TPasspHead, GroupID) == 2);
static_assert(offsetof(TPasspHead, PasspIDBytes) == 3);
static_assert(sizeof(TPassp) == 24, "value record is 24 bytes");
static_assert(offsetof(TPassp, Head) == 0);
static_assert(offsetof(TPassp, TimestampBytes) == 9);
static_assert(offsetof(TPassp, HistoryByte) == 17);
static_assert(offsetof(TPassp, State) == 18);
static_assert(offsetof(TPassp, ValueKind) == 19);
static_assert(offsetof(TPassp, ValueBytes) == 20);
static_assert(sizeof(TPasGroup) == 1);
static_assert(sizeof(bool) == 1 && sizeof(TAlarmState) == 2, "alarm state is 2 bytes");
static_assert(offsetof(TAlarmState, CheckedBack) == 1);

using PPasspHead = TPasspHead *;
using PPassp = TPassp *;

// Description of one passport, filled by the host's GetPasspInfo.
struct TPasspInfo
{
    QString StationName;
    QString StationOSName;
    QString PasspTypeName;
    QString Cipher;
    QString GroupName;
    QString PasspName;
    QString Measure;
    float UpBorder = 0;
    float DownBorder = 0;
    float PreCrashUp = 0;
    float PreCrashDown = 0;
    float CrashUp = 0;
    float CrashDown = 0;
};

// The 14-character text form "$SS$TT$GG$NNNN".
constexpr int PasspHeadStrLength = 14;
SXMOI_EXPORT QString PasspHeadStr(const TPasspHead &head);
// Parses the fixed-position text form; nullopt when a field is not "$" and hex digits.
SXMOI_EXPORT std::optional<TPasspHead> ParsePasspHeadStr(const QString &text);
