#include "opctypes.h"

#include "sxutils.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace scopix::opcda {

namespace {

struct NamedCode
{
    HRESULT hr;
    const char *name;
};

// HResultName and ParseHResult both scan this table. A code that is missing here is still printed
// and parsed, but only as a number.
const NamedCode kCodes[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_FAIL, "E_FAIL"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {E_ACCESSDENIED, "E_ACCESSDENIED"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
    {DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},
    {CONNECT_E_NOCONNECTION, "CONNECT_E_NOCONNECTION"},
    {CONNECT_E_ADVISELIMIT, "CONNECT_E_ADVISELIMIT"},
    {CONNECT_E_CANNOTCONNECT, "CONNECT_E_CANNOTCONNECT"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
    {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
    {CO_E_SERVER_EXEC_FAILURE, "CO_E_SERVER_EXEC_FAILURE"},
    {RPC_E_DISCONNECTED, "RPC_E_DISCONNECTED"},
    {RPC_E_TIMEOUT, "RPC_E_TIMEOUT"},
    {RPC_S_SERVER_UNAVAILABLE, "RPC_S_SERVER_UNAVAILABLE"},
    {OPC_E_INVALIDHANDLE, "OPC_E_INVALIDHANDLE"},
    {OPC_E_BADTYPE, "OPC_E_BADTYPE"},
    {OPC_E_PUBLIC, "OPC_E_PUBLIC"},
    {OPC_E_BADRIGHTS, "OPC_E_BADRIGHTS"},
    {OPC_E_UNKNOWNITEMID, "OPC_E_UNKNOWNITEMID"},
    {OPC_E_INVALIDITEMID, "OPC_E_INVALIDITEMID"},
    {OPC_E_INVALIDFILTER, "OPC_E_INVALIDFILTER"},
    {OPC_E_UNKNOWNPATH, "OPC_E_UNKNOWNPATH"},
    {OPC_E_RANGE, "OPC_E_RANGE"},
    {OPC_E_DUPLICATENAME, "OPC_E_DUPLICATENAME"},
    {OPC_S_UNSUPPORTEDRATE, "OPC_S_UNSUPPORTEDRATE"},
    {OPC_S_CLAMP, "OPC_S_CLAMP"},
    {OPC_S_INUSE, "OPC_S_INUSE"},
    {OPC_E_INVALIDCONFIGFILE, "OPC_E_INVALIDCONFIGFILE"},
    {OPC_E_NOTFOUND, "OPC_E_NOTFOUND"},
    {OPC_E_INVALID_PID, "OPC_E_INVALID_PID"},
};

struct NamedType
{
    VARTYPE vt;
    const char *name;
};

const NamedType kTypes[] = {
    {VT_EMPTY, "VT_EMPTY"},     {VT_NULL, "VT_NULL"},
    {VT_I2, "VT_I2"},           {VT_I4, "VT_I4"},
    {VT_R4, "VT_R4"},           {VT_R8, "VT_R8"},
    {VT_CY, "VT_CY"},           {VT_DATE, "VT_DATE"},
    {VT_BSTR, "VT_BSTR"},       {VT_DISPATCH, "VT_DISPATCH"},
    {VT_ERROR, "VT_ERROR"},     {VT_BOOL, "VT_BOOL"},
    {VT_VARIANT, "VT_VARIANT"}, {VT_UNKNOWN, "VT_UNKNOWN"},
    {VT_DECIMAL, "VT_DECIMAL"}, {VT_I1, "VT_I1"},
    {VT_UI1, "VT_UI1"},         {VT_UI2, "VT_UI2"},
    {VT_UI4, "VT_UI4"},         {VT_I8, "VT_I8"},
    {VT_UI8, "VT_UI8"},         {VT_INT, "VT_INT"},
    {VT_UINT, "VT_UINT"},
};

// True for the tags whose m_int is the number itself. VT_BOOL and VT_ERROR also live in m_int but
// are left out, because a Boolean reads as -1 or 0 and an error code does not convert to a number.
bool IsIntegerType(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Range of an integer type; VT_UI8 is limited to the signed range we store.
bool IntegerRange(VARTYPE vt, double *lo, double *hi)
{
    switch (vt) {
    case VT_I1:
        *lo = -128, *hi = 127;
        return true;
    case VT_I2:
        *lo = -32768, *hi = 32767;
        return true;
    case VT_I4:
    case VT_INT:
        *lo = -2147483648.0, *hi = 2147483647.0;
        return true;
    case VT_I8:
    case VT_UI8:
        *lo = double(std::numeric_limits<std::int64_t>::min());
        *hi = double(std::numeric_limits<std::int64_t>::max());
        if (vt == VT_UI8)
            *lo = 0;
        return true;
    case VT_UI1:
        *lo = 0, *hi = 255;
        return true;
    case VT_UI2:
        *lo = 0, *hi = 65535;
        return true;
    case VT_UI4:
    case VT_UINT:
        *lo = 0, *hi = 4294967295.0;
        return true;
    default:
        // lo and hi keep the caller's values here. changeType ignores the result because it has
        // already checked the target with IsIntegerType.
        return false;
    }
}

} // namespace

QString HResultName(HRESULT hr)
{
    for (const auto &c : kCodes)
        if (c.hr == hr)
            return QString::fromLatin1(c.name);
    // The unsigned cast keeps a failure code from printing with a minus sign. toUpper also raises
    // the prefix, so the last step restores it: 0x8004abcd becomes "0x8004ABCD".
    return QStringLiteral("0x%1")
        .arg(quint32(hr), 8, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}

std::optional<HRESULT> ParseHResult(const QString &text)
{
    const QString t = text.trimmed();
    for (const auto &c : kCodes)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.hr;
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Both the signed and the unsigned spelling of a code are accepted, so "0x80004005",
    // "2147500037" and "-2147467259" all give E_FAIL. The cast through uint32 below folds them
    // onto the same bits.
    if (!ok || v < std::numeric_limits<std::int32_t>::min() || v > 0xFFFFFFFFll)
        return std::nullopt;
    return static_cast<HRESULT>(static_cast<std::uint32_t>(v));
}

QString VarTypeName(VARTYPE vt)
{
    for (const auto &t : kTypes)
        if (t.vt == vt)
            return QString::fromLatin1(t.name);
    return QString::number(vt);
}

std::optional<VARTYPE> ParseVarType(const QString &text)
{
    const QString t = text.trimmed();
    // name + 3 skips the "VT_" prefix, so "VT_R4", "vt_r4" and "r4" are the same type.
    for (const auto &n : kTypes)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String(n.name + 3), Qt::CaseInsensitive) == 0)
            return n.vt;
    bool ok = false;
    const uint v = t.toUInt(&ok);
    // A number need not be in the table. An array of VT_R4 is 0x2000 + 4, so "8196" is accepted,
    // and VarTypeName writes it back as "8196".
    if (!ok || v > 0xFFFF)
        return std::nullopt;
    return VARTYPE(v);
}

OpcVariant OpcVariant::fromR4(float v)
{
    OpcVariant r;
    r.m_vt = VT_R4;
    r.m_real = v;
    return r;
}

OpcVariant OpcVariant::fromR8(double v)
{
    OpcVariant r;
    r.m_vt = VT_R8;
    r.m_real = v;
    return r;
}

OpcVariant OpcVariant::fromBool(bool v)
{
    OpcVariant r;
    r.m_vt = VT_BOOL;
    r.m_int = v ? 1 : 0;
    return r;
}

OpcVariant OpcVariant::fromString(const QString &v)
{
    OpcVariant r;
    r.m_vt = VT_BSTR;
    r.m_text = v;
    return r;
}

OpcVariant OpcVariant::fromDate(double oleDate)
{
    OpcVariant r;
    r.m_vt = VT_DATE;
    r.m_real = oleDate;
    return r;
}

OpcVariant OpcVariant::fromError(HRESULT code)
{
    OpcVariant r;
    r.m_vt = VT_ERROR;
    r.m_int = code;
    return r;
}

// The storage fields stay at their defaults, so two values made here with the same tag compare
// equal.
OpcVariant OpcVariant::typeOnly(VARTYPE vt)
{
    OpcVariant r;
    r.m_vt = vt;
    return r;
}

std::optional<double> OpcVariant::toDouble() const
{
    if (IsIntegerType(m_vt))
        return m_vt == VT_UI8 ? double(std::uint64_t(m_int)) : double(m_int);
    switch (m_vt) {
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        return m_real;
    case VT_BOOL:
        return m_int ? -1.0 : 0.0;
    case VT_EMPTY:
        return 0.0;
    case VT_BSTR: {
        return sx::ParseRealOrSpecial(m_text.trimmed());
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> OpcVariant::toBool() const
{
    if (m_vt == VT_BOOL)
        return m_int != 0;
    // The words are tried before the numeric route, which then handles text such as "0" (false) or
    // "2" (true).
    if (m_vt == VT_BSTR) {
        const QString t = m_text.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    const auto d = toDouble();
    // NaN != 0 is true in C++, so without this test NaN would convert to true.
    if (!d || std::isnan(*d))
        return std::nullopt;
    return *d != 0;
}

std::optional<std::int64_t> OpcVariant::toInt64() const
{
    // Integers skip the detour through double, which would lose digits above 2^53.
    if (IsIntegerType(m_vt))
        return m_int;
    if (m_vt == VT_BOOL)
        return m_int ? -1 : 0;
    const auto d = toDouble();
    // The limits lie just inside the int64 range (about 9.223e18), so the cast below cannot
    // overflow.
    if (!d || !std::isfinite(*d) || *d < -9.2e18 || *d > 9.2e18)
        return std::nullopt;
    return std::int64_t(std::nearbyint(*d)); // half to even
}

QString OpcVariant::toString() const
{
    if (IsIntegerType(m_vt))
        return m_vt == VT_UI8 ? QString::number(std::uint64_t(m_int)) : QString::number(m_int);
    switch (m_vt) {
    case VT_R4:
        // m_real was widened from a float. Narrowing it again keeps 0.1f from being formatted as
        // 0.10000000149.
        return sx::FormatReal(float(m_real));
    case VT_R8:
    case VT_DATE:
        return sx::FormatReal(m_real);
    case VT_BOOL:
        return sx::FormatBool(m_int != 0);
    case VT_BSTR:
        return m_text;
    case VT_ERROR:
        return HResultName(HRESULT(m_int));
    default:
        return QString();
    }
}

std::optional<OpcVariant> OpcVariant::changeType(VARTYPE target) const
{
    // VT_EMPTY as target means that no particular type is wanted, so the value comes back with its
    // own tag.
    if (target == m_vt || target == VT_EMPTY)
        return *this;
    if (IsIntegerType(target)) {
        const auto d = toDouble();
        if (!d || !std::isfinite(*d))
            return std::nullopt;
        // Rounding comes before the range check and goes half to even: 127.4 fits VT_I1 as 127,
        // while 127.5 becomes 128 and is refused.
        const double rounded =
            (m_vt == VT_R4 || m_vt == VT_R8 || m_vt == VT_BSTR) ? std::nearbyint(*d) : *d;
        double lo = 0, hi = 0;
        IntegerRange(target, &lo, &hi);
        if (rounded < lo || rounded > hi)
            return std::nullopt;
        // An integer source is copied from m_int, not from the double, so 9007199254740993 does
        // not turn into 9007199254740992.
        std::int64_t v = IsIntegerType(m_vt) ? m_int : std::int64_t(rounded);
        if (m_vt == VT_BOOL)
            v = m_int ? -1 : 0;
        if (m_vt == VT_BOOL && (target == VT_UI1 || target == VT_UI2 || target == VT_UI4 ||
                                target == VT_UINT || target == VT_UI8))
            return std::nullopt;
        return integer(target, v);
    }
    switch (target) {
    case VT_R4: {
        const auto d = toDouble();
        if (!d)
            return std::nullopt;
        // Only finite values are checked: 1e39 is refused instead of becoming infinite, while NaN
        // and infinity pass through unchanged.
        if (std::isfinite(*d) && std::fabs(*d) > double(std::numeric_limits<float>::max()))
            return std::nullopt;
        return fromR4(float(*d));
    }
    case VT_R8: {
        const auto d = toDouble();
        if (!d)
            return std::nullopt;
        return fromR8(*d);
    }
    case VT_DATE: {
        const auto d = toDouble();
        if (!d)
            return std::nullopt;
        return fromDate(*d);
    }
    case VT_BOOL: {
        const auto b = toBool();
        if (!b)
            return std::nullopt;
        return fromBool(*b);
    }
    case VT_BSTR:
        if (m_vt == VT_EMPTY)
            return fromString(QString());
        // toString has text for VT_ERROR, but as a conversion that type is refused, as are the
        // types that carry only a tag.
        if (!IsIntegerType(m_vt) && m_vt != VT_R4 && m_vt != VT_R8 && m_vt != VT_BOOL &&
            m_vt != VT_DATE)
            return std::nullopt;
        return fromString(toString());
    default:
        return std::nullopt;
    }
}

QString OpcVariant::describe() const
{
    // A type without storage leaves nothing after the colon, as in "VT_NULL:".
    return VarTypeName(m_vt) + QLatin1Char(':') + toString();
}

bool OpcVariant::operator==(const OpcVariant &o) const
{
    // Values of different types are never equal, even when the numbers agree: VT_I2 5 differs from
    // VT_I4 5.
    if (m_vt != o.m_vt)
        return false;
    switch (m_vt) {
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        // NaN equals NaN here: a value that stays NaN is no change.
        return m_real == o.m_real || (std::isnan(m_real) && std::isnan(o.m_real));
    case VT_BSTR:
        return m_text == o.m_text;
    default:
        // Tag-only types also end up here; their m_int is 0 on both sides, so equal tags are
        // enough.
        return m_int == o.m_int;
    }
}

// 1601-01-01 to 1970-01-01 in 100 ns units.
static constexpr std::uint64_t kEpochDelta = 116444736000000000ull;

FILETIME FileTimeFromMSecsSinceEpoch(qint64 ms)
{
    // One millisecond is 10000 units. The sum is signed so that negative ms, before 1970, works
    // too: ms = 1 gives 116444736000010000.
    return FILETIME(qint64(kEpochDelta) + ms * 10000);
}

qint64 MSecsSinceEpochFromFileTime(FILETIME ft)
{
    // Division drops the part below a millisecond and rounds toward zero: 15000 units after 1970
    // give 1, and 15000 units before it give -1.
    return (qint64(ft) - qint64(kEpochDelta)) / 10000;
}

FILETIME FileTimeNow()
{
    return FileTimeFromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch());
}

} // namespace scopix::opcda
