/*
 * Converts between raw server values and passport values, and derives the passport's state.
 * StoreAnalogItem and StoreDigitItem are the entry points for a received item: they check quality
 * and type, then set value and state. The analog path runs through ScaleAnalogValue, which scales
 * with ScaleRaw over the range from AnalogRawRange and then picks the alarm zone. UnscaleValue is
 * the way back to a raw value. The functions keep no state of their own.
 */
#include "opcconvert.h"

#include <cmath>
#include <limits>

namespace scopix::opcclient {

using namespace scopix::opcda;

namespace {

// A double that a 4-byte real can hold (infinities stay what they are).
bool FitsFloat(double v)
{
    return std::isnan(v) || std::isinf(v) || std::fabs(v) <= std::numeric_limits<float>::max();
}

} // namespace

// Gives the low end and the span rather than two ends: a range of 4 to 20 becomes low 4, span 16.
// Subtracting as doubles keeps the span of two large floats from overflowing.
TRawRange AnalogRawRange(const TAnalogParamInfo &passp)
{
    if (passp.ServerRangeValid)
        return {double(passp.ServerEULow), double(passp.ServerEUHigh) - double(passp.ServerEULow)};
    return {double(passp.RequestServer.TagDownBorder),
            double(passp.RequestServer.TagUpBorder) - double(passp.RequestServer.TagDownBorder)};
}

// Only the top two bits carry the quality class; the rest are substatus and limit bits. So 0xD8
// counts as good, while 0x40, uncertain, does not.
bool IsGoodQuality(OPCQUALITY quality)
{
    return (quality & 0xC0) == OPC_QUALITY_GOOD;
}

bool IsStorableVarType(VARTYPE vt)
{
    // Plain scalars and strings pass. An array type carries an extra flag bit, so it matches no
    // case and is refused, as are dates and currency.
    switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Linear example: raw 12 with low 4, span 16 and a scale of 0 to 100 gives 0 + 8 * 100 / 16 = 50.
// A failure sets failState and leaves the value for the caller to ignore.
TScaled ScaleRaw(std::uint8_t processType, double raw, const TRawRange &range, double down,
                 double up)
{
    TScaled r;
    double v = 0;
    switch (processType) {
    case ProcessTypeNone:
        if (!FitsFloat(raw)) {
            r.failState = PasspStateBadValue;
            return r;
        }
        r.value = float(raw);
        return r;
    case ProcessTypeLinear:
        if (range.span == 0 || !std::isfinite(raw)) {
            r.failState = PasspStateBadValue;
            return r;
        }
        v = down + (raw - range.low) * (up - down) / range.span;
        if (!std::isfinite(v) || !FitsFloat(v)) {
            r.failState = PasspStateBadValue;
            return r;
        }
        r.value = float(v);
        return r;
    case ProcessTypeQuadratic: {
        // Raw 8 with low 4 and span 16 gives ratio 0.25, root 0.5, so 50 on a scale of 0 to 100. A
        // zero span is mapped to -1 to land in the error branch below without dividing.
        const double ratio = range.span == 0 ? -1 : (raw - range.low) / range.span;
        // Negative (or NaN) under the root: the square law has no value there.
        if (!(ratio >= 0) || !std::isfinite(ratio)) {
            r.failState = PasspStateQuadraticError;
            return r;
        }
        v = down + (up - down) * std::sqrt(ratio);
        if (!std::isfinite(v) || !FitsFloat(v)) {
            r.failState = PasspStateQuadraticError;
            return r;
        }
        r.value = float(v);
        return r;
    }
    default:
        r.failState = PasspStateBadValue;
        return r;
    }
}

// Inverse of ScaleRaw: on a scale of 0 to 100 with low 4 and span 16, 50 gives back 12 for linear
// and 4 + 16 * 0.25 = 8 for quadratic. An empty scale has no inverse and returns nothing.
std::optional<float> UnscaleValue(std::uint8_t processType, double value, const TRawRange &range,
                                  double down, double up)
{
    double r = 0;
    switch (processType) {
    case ProcessTypeNone:
        r = value;
        break;
    case ProcessTypeLinear:
        if (up == down)
            return std::nullopt;
        r = (value - down) * range.span / (up - down) + range.low;
        break;
    case ProcessTypeQuadratic: {
        if (up == down || range.span == 0)
            return std::nullopt;
        const double t = (value - down) / (up - down);
        // Below the bottom the square law folds back: no raw value maps there.
        if (!(t >= 0))
            return std::nullopt;
        r = range.low + range.span * t * t;
        break;
    }
    default:
        return std::nullopt;
    }
    if (!std::isfinite(r) || !FitsFloat(r))
        return std::nullopt;
    return float(r);
}

// The order of the tests matters: off-scale values and the upper alarm zone are settled before the
// pre-alarm zones. With a scale of 0 to 100, crash borders 10 and 90 and pre-crash borders 20 and
// 80, 95 is AlarmMax, 85 PreAlarmMax, 50 Normal, 15 PreAlarmMin and 5 AlarmMin.
std::uint8_t AlarmZoneState(const TAnalogParamInfo &passp, float v)
{
    if (std::isnan(v))
        return PasspStateBadValue;
    if (!passp.CrashBorder.IsUse)
        return PasspStateNormal;
    const float U = passp.UpBorder, D = passp.DownBorder;
    const float CU = passp.CrashBorder.UpBorder, CD = passp.CrashBorder.DownBorder;
    // Off the scale: the alarm zone of that side.
    if (v > U)
        return PasspStateAlarmMax;
    if (v <= D)
        return PasspStateAlarmMin;
    if (CU < v && v <= U)
        return PasspStateAlarmMax;
    if (passp.PreCrashBorder.IsUse) {
        const float PU = passp.PreCrashBorder.UpBorder, PD = passp.PreCrashBorder.DownBorder;
        if (PU < v && v < CU)
            return PasspStatePreAlarmMax;
        if (CD < v && v <= PD)
            return PasspStatePreAlarmMin;
    }
    if (D < v && v < CD)
        return PasspStateAlarmMin;
    return PasspStateNormal;
}

std::uint8_t ScaleAnalogValue(TAnalogParamInfo &passp, double raw, std::uint8_t processType)
{
    passp.State = PasspStateNormal;
    if (processType > ProcessTypeQuadratic) {
        // Unknown conversion: the value stays, the zones still apply.
    } else {
        const TScaled s =
            ScaleRaw(processType, raw, AnalogRawRange(passp), passp.DownBorder, passp.UpBorder);
        if (!s.ok()) {
            // A failed conversion zeroes the value, unlike bad quality in StoreAnalogItem, where
            // the last value stays beside the bad state.
            passp.Value = 0;
            passp.State = s.failState;
            return passp.State;
        }
        passp.Value = s.value;
    }
    passp.State = AlarmZoneState(passp, passp.Value);
    return passp.State;
}

void StoreAnalogItem(TAnalogParamInfo &passp, const OpcVariant &value, OPCQUALITY quality,
                     TFileTime timestamp, std::uint8_t processType)
{
    passp.Timestamp = timestamp;
    if (!IsGoodQuality(quality)) {
        passp.State = PasspStateBadValue;
        return;
    }
    const std::optional<double> raw = value.toDouble();
    if (!raw) {
        passp.State = PasspStateBadValue;
        return;
    }
    ScaleAnalogValue(passp, *raw, processType);
}

void StoreDigitItem(TDigitParamInfo &passp, const OpcVariant &value, OPCQUALITY quality,
                    TFileTime timestamp)
{
    passp.Timestamp = timestamp;
    if (IsGoodQuality(quality)) {
        if (const std::optional<bool> b = value.toBool()) {
            passp.State = PasspStateNormal;
            // Comparing with != flips the bit when InvertsOuts is set: true becomes 0 and false
            // becomes 1.
            passp.Value = (*b != passp.InvertsOuts) ? 1 : 0;
            return;
        }
    }
    passp.Value = 0;
    passp.State = PasspStateBadValue;
    // ValueInError picks the substitute for a bad item: 1 reports a normal 0, 2 a normal 255, and
    // other settings keep the bad state with 0. InvertsOuts isn't applied to these.
    switch (passp.ValueInError) {
    case 1:
        passp.State = PasspStateNormal;
        break;
    case 2:
        passp.State = PasspStateNormal;
        passp.Value = 255;
        break;
    default:
        break;
    }
}

} // namespace scopix::opcclient
