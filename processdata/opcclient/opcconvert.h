#pragma once

// Conversions between what an OPC server delivers and what a passport holds:
// quality and type checks, the raw-to-engineering scales and their inverses,
// the alarm-zone rule and the discrete value. Free functions, so that every
// rule can be checked as a table without a server.

#include "opctypes.h"
#include "passpstore.h"

#include <cstdint>
#include <optional>

namespace scopix::opcclient {

// Raw range of an analog passport: the server's EU range when it gave one,
// else the configured tag borders.
struct TRawRange
{
    double low = 0;
    double span = 0;
};
TRawRange AnalogRawRange(const TAnalogParamInfo &passp);

// The status bits say good; limit bits and the local-override substatus do
// not make a value bad.
bool IsGoodQuality(opcda::OPCQUALITY quality);
// Types a delivered value may have: 2- and 4-byte integers, reals, text,
// Boolean, and the 1- to 8-byte and machine-size integers.
bool IsStorableVarType(opcda::VARTYPE vt);

// Outcome of one conversion: the value in engineering units, or the state that
// says why there is none (PasspStateBadValue, PasspStateQuadraticError).
struct TScaled
{
    float value = 0;
    std::uint8_t failState = 0; // 0: value is valid
    bool ok() const { return failState == 0; }
};

// Raw value to engineering units. Quadratic law:
//   value = down + (up - down) * sqrt((raw - low) / span)
// whose exact inverse is UnscaleValue's raw = low + span * ((v - down) / (up - down))^2.
// processType outside 0..2 is not handled here (the caller keeps its value).
TScaled ScaleRaw(std::uint8_t processType, double raw, const TRawRange &range, double down,
                 double up);
// Engineering units back to the raw range; nullopt when the scale cannot be
// inverted (zero scale or span, a value below the bottom of a quadratic scale,
// a result that is no 4-byte real).
std::optional<float> UnscaleValue(std::uint8_t processType, double value, const TRawRange &range,
                                  double down, double up);

// The state that the alarm borders give to engineering value v. Without alarm
// borders 0; with them, values above the top of the scale are in the maximum
// alarm zone and values at or below its bottom in the minimum one. NaN is a bad value.
std::uint8_t AlarmZoneState(const TAnalogParamInfo &passp, float v);

// Sets Value and State of the passport from a raw value by the conversion
// type (the run-time effective one, which may differ from the configured
// ProcessType); the result is the new State.
std::uint8_t ScaleAnalogValue(TAnalogParamInfo &passp, double raw, std::uint8_t processType);
inline std::uint8_t ScaleAnalogValue(TAnalogParamInfo &passp, double raw)
{
    return ScaleAnalogValue(passp, raw, passp.ProcessType);
}

// One delivered item stored into its passport: time stamp always, then value
// and state by quality and conversion.
void StoreAnalogItem(TAnalogParamInfo &passp, const opcda::OpcVariant &value,
                     opcda::OPCQUALITY quality, TFileTime timestamp, std::uint8_t processType);
void StoreDigitItem(TDigitParamInfo &passp, const opcda::OpcVariant &value,
                    opcda::OPCQUALITY quality, TFileTime timestamp);

} // namespace scopix::opcclient
