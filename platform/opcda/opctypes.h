#pragma once

// Value types of the OPC DA stand-in: result codes, variant values, quality
// words, time stamps and the identifiers of the interfaces and categories.
// Codes and identifiers carry their published numeric values, so that logs
// and stored texts read the same as on the original platform.

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace scopix::opcda {

using HRESULT = std::int32_t;
using VARTYPE = std::uint16_t;
using OPCHANDLE = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using IID = QUuid;
using CLSID = QUuid;
using CATID = QUuid;
// 100 ns intervals since 1601-01-01 UTC, as the passport records keep them.
using FILETIME = std::uint64_t;

constexpr HRESULT Hr(std::uint32_t v)
{
    return static_cast<HRESULT>(v);
}
inline bool Succeeded(HRESULT hr)
{
    return hr >= 0;
}
inline bool Failed(HRESULT hr)
{
    return hr < 0;
}

// Result codes by value.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = Hr(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = Hr(0x80004002u);
inline constexpr HRESULT E_POINTER = Hr(0x80004003u);
inline constexpr HRESULT E_FAIL = Hr(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = Hr(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = Hr(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = Hr(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = Hr(0x80070057u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = Hr(0x80020005u);
inline constexpr HRESULT DISP_E_OVERFLOW = Hr(0x8002000Au);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = Hr(0x80040200u);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = Hr(0x80040201u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = Hr(0x80040202u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = Hr(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = Hr(0x800401F3u);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = Hr(0x80080005u);
inline constexpr HRESULT RPC_E_DISCONNECTED = Hr(0x80010108u);
inline constexpr HRESULT RPC_E_TIMEOUT = Hr(0x8001011Fu);
inline constexpr HRESULT RPC_S_SERVER_UNAVAILABLE = Hr(0x800706BAu);

inline constexpr HRESULT OPC_E_INVALIDHANDLE = Hr(0xC0040001u);
inline constexpr HRESULT OPC_E_BADTYPE = Hr(0xC0040004u);
inline constexpr HRESULT OPC_E_PUBLIC = Hr(0xC0040005u);
inline constexpr HRESULT OPC_E_BADRIGHTS = Hr(0xC0040006u);
inline constexpr HRESULT OPC_E_UNKNOWNITEMID = Hr(0xC0040007u);
inline constexpr HRESULT OPC_E_INVALIDITEMID = Hr(0xC0040008u);
inline constexpr HRESULT OPC_E_INVALIDFILTER = Hr(0xC0040009u);
inline constexpr HRESULT OPC_E_UNKNOWNPATH = Hr(0xC004000Au);
inline constexpr HRESULT OPC_E_RANGE = Hr(0xC004000Bu);
inline constexpr HRESULT OPC_E_DUPLICATENAME = Hr(0xC004000Cu);
inline constexpr HRESULT OPC_S_UNSUPPORTEDRATE = Hr(0x0004000Du);
inline constexpr HRESULT OPC_S_CLAMP = Hr(0x0004000Eu);
inline constexpr HRESULT OPC_S_INUSE = Hr(0x0004000Fu);
inline constexpr HRESULT OPC_E_INVALIDCONFIGFILE = Hr(0xC0040010u);
inline constexpr HRESULT OPC_E_NOTFOUND = Hr(0xC0040011u);
inline constexpr HRESULT OPC_E_INVALID_PID = Hr(0xC0040203u);

// Symbolic name of a known code ("OPC_E_BADRIGHTS"), else "0x" and 8 hex digits.
QString HResultName(HRESULT hr);
// Parses a symbolic name or a number (decimal, or hex with 0x); nullopt when neither.
std::optional<HRESULT> ParseHResult(const QString &text);

// Variant types.
enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
};

// Name of a variant type ("VT_R4"), for configs and logs; ParseVarType takes
// such a name or a number.
QString VarTypeName(VARTYPE vt);
std::optional<VARTYPE> ParseVarType(const QString &text);

// A VARIANT-like value: the type tag and the value in the widest matching
// storage. VT_BOOL holds a bool (OLE true is -1 when read as a number),
// VT_DATE an OLE date (days since 1899-12-30), VT_ERROR an error code.
// Types without storage of their own here (VT_CY, VT_DECIMAL, arrays, ...)
// carry only their tag: they convert to nothing.
class OpcVariant
{
public:
    OpcVariant() = default;
    static OpcVariant fromI1(std::int8_t v) { return integer(VT_I1, v); }
    static OpcVariant fromI2(std::int16_t v) { return integer(VT_I2, v); }
    static OpcVariant fromI4(std::int32_t v) { return integer(VT_I4, v); }
    static OpcVariant fromI8(std::int64_t v) { return integer(VT_I8, v); }
    static OpcVariant fromUI1(std::uint8_t v) { return integer(VT_UI1, v); }
    static OpcVariant fromUI2(std::uint16_t v) { return integer(VT_UI2, v); }
    static OpcVariant fromUI4(std::uint32_t v) { return integer(VT_UI4, v); }
    static OpcVariant fromR4(float v);
    static OpcVariant fromR8(double v);
    static OpcVariant fromBool(bool v);
    static OpcVariant fromString(const QString &v);
    static OpcVariant fromDate(double oleDate);
    static OpcVariant fromError(HRESULT code);
    // A value that has only its type tag (unsupported types, VT_NULL).
    static OpcVariant typeOnly(VARTYPE vt);

    VARTYPE vt() const { return m_vt; }
    bool isEmpty() const { return m_vt == VT_EMPTY; }

    // Conversions as the OLE variant conversion does them; nullopt when the
    // value cannot be converted (text that is no number, types without storage).
    std::optional<double> toDouble() const;
    std::optional<bool> toBool() const;
    std::optional<std::int64_t> toInt64() const;
    // Text of the value (reals in the program's number format, Booleans
    // "true"/"false"); empty for types without storage.
    QString toString() const;
    // The value converted to another type, range-checked for integers;
    // nullopt when that is impossible.
    std::optional<OpcVariant> changeType(VARTYPE target) const;

    // "VT_R4:12.5", for call logs.
    QString describe() const;

    bool operator==(const OpcVariant &o) const;

private:
    static OpcVariant integer(VARTYPE vt, std::int64_t v)
    {
        OpcVariant r;
        r.m_vt = vt;
        r.m_int = v;
        return r;
    }

    VARTYPE m_vt = VT_EMPTY;
    std::int64_t m_int = 0; // integers, VT_BOOL (0/1), VT_ERROR, VT_UI8 as bits
    double m_real = 0;      // VT_R4, VT_R8, VT_DATE
    QString m_text;         // VT_BSTR
};

// Quality word (low byte: quality, substatus and limit bits).
using OPCQUALITY = std::uint16_t;
inline constexpr OPCQUALITY OPC_QUALITY_BAD = 0x00;
inline constexpr OPCQUALITY OPC_QUALITY_CONFIG_ERROR = 0x04;
inline constexpr OPCQUALITY OPC_QUALITY_NOT_CONNECTED = 0x08;
inline constexpr OPCQUALITY OPC_QUALITY_DEVICE_FAILURE = 0x0C;
inline constexpr OPCQUALITY OPC_QUALITY_COMM_FAILURE = 0x18;
inline constexpr OPCQUALITY OPC_QUALITY_OUT_OF_SERVICE = 0x1C;
inline constexpr OPCQUALITY OPC_QUALITY_UNCERTAIN = 0x40;
inline constexpr OPCQUALITY OPC_QUALITY_GOOD = 0xC0;
inline constexpr OPCQUALITY OPC_QUALITY_LOCAL_OVERRIDE = 0xD8;
inline constexpr OPCQUALITY OPC_LIMIT_LOW = 0x01;
inline constexpr OPCQUALITY OPC_LIMIT_HIGH = 0x02;
inline constexpr OPCQUALITY OPC_LIMIT_CONST = 0x03;

// Access rights (property 5, item results).
inline constexpr DWORD OPC_READABLE = 1;
inline constexpr DWORD OPC_WRITEABLE = 2;

// Item property identifiers the program asks for.
inline constexpr DWORD OPC_PROP_CDT = 1; // canonical data type
inline constexpr DWORD OPC_PROP_VALUE = 2;
inline constexpr DWORD OPC_PROP_QUALITY = 3;
inline constexpr DWORD OPC_PROP_TIME = 4;
inline constexpr DWORD OPC_PROP_RIGHTS = 5; // item access rights
inline constexpr DWORD OPC_PROP_HIEU = 102; // high end of the EU range
inline constexpr DWORD OPC_PROP_LOEU = 103; // low end of the EU range

enum OPCSERVERSTATE : DWORD {
    OPC_STATUS_RUNNING = 1,
    OPC_STATUS_FAILED = 2,
    OPC_STATUS_NOCONFIG = 3,
    OPC_STATUS_SUSPENDED = 4,
    OPC_STATUS_TEST = 5,
};

enum OPCNAMESPACETYPE : DWORD { OPC_NS_HIERARCHIAL = 1, OPC_NS_FLAT = 2 };
enum OPCBROWSETYPE : DWORD { OPC_BRANCH = 1, OPC_LEAF = 2, OPC_FLAT = 3 };
enum OPCBROWSEDIRECTION : DWORD { OPC_BROWSE_UP = 1, OPC_BROWSE_DOWN = 2, OPC_BROWSE_TO = 3 };

struct OPCSERVERSTATUS
{
    FILETIME ftStartTime = 0;
    FILETIME ftCurrentTime = 0;
    FILETIME ftLastUpdateTime = 0;
    DWORD dwServerState = OPC_STATUS_RUNNING;
    DWORD dwGroupCount = 0;
    DWORD dwBandWidth = 0;
    WORD wMajorVersion = 0;
    WORD wMinorVersion = 0;
    WORD wBuildNumber = 0;
    QString szVendorInfo;
};

struct OPCITEMDEF
{
    QString szAccessPath;
    QString szItemID;
    bool bActive = true;
    OPCHANDLE hClient = 0;
    QByteArray blob;
    VARTYPE vtRequestedDataType = VT_EMPTY;
};

struct OPCITEMRESULT
{
    OPCHANDLE hServer = 0;
    VARTYPE vtCanonicalDataType = VT_EMPTY;
    DWORD dwAccessRights = 0;
    QByteArray blob;
};

// Interface identifiers.
inline const IID IID_IUnknown{"{00000000-0000-0000-C000-000000000046}"};
inline const IID IID_IOPCServer{"{39C13A4D-011E-11D0-9675-0020AFD8ADB3}"};
inline const IID IID_IOPCBrowseServerAddressSpace{"{39C13A4F-011E-11D0-9675-0020AFD8ADB3}"};
inline const IID IID_IOPCSyncIO{"{39C13A52-011E-11D0-9675-0020AFD8ADB3}"};
inline const IID IID_IOPCItemMgt{"{39C13A54-011E-11D0-9675-0020AFD8ADB3}"};
inline const IID IID_IOPCDataCallback{"{39C13A70-011E-11D0-9675-0020AFD8ADB3}"};
inline const IID IID_IOPCItemProperties{"{39C13A72-011E-11D0-9675-0020AFD8ADB3}"};
inline const IID IID_IConnectionPointContainer{"{B196B284-BAB4-101A-B69C-00AA00341D07}"};
inline const IID IID_IConnectionPoint{"{B196B286-BAB4-101A-B69C-00AA00341D07}"};
inline const IID IID_IOPCServerList{"{13486D50-4821-11D2-A494-3CB306C10000}"};
inline const IID IID_IOPCServerList2{"{9DD0B56C-AD9E-43EE-8305-487F3188BF7A}"};

// The machine's OPC server list component.
inline const CLSID CLSID_OPCServerList{"{13486D51-4821-11D2-A494-3CB306C10000}"};

// Component categories of OPC DA servers.
inline const CATID CATID_OPCDAServer10{"{63D5F430-CFE4-11D1-B2C8-0060083BA1FB}"};
inline const CATID CATID_OPCDAServer20{"{63D5F432-CFE4-11D1-B2C8-0060083BA1FB}"};

// Time stamp helpers.
FILETIME FileTimeFromMSecsSinceEpoch(qint64 ms);
qint64 MSecsSinceEpochFromFileTime(FILETIME ft);
FILETIME FileTimeNow();

} // namespace scopix::opcda
