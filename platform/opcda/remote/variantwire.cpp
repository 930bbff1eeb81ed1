/*
 * Converts between OpcVariant and WireValue, a type code plus a generic value, by switching on the
 * type code. The two functions mirror each other: the kind of value ToWire stores for a type is
 * the kind FromWire asks for, so a type added to one needs its case in the other. Types without a
 * case keep their code and lose their value.
 */
#include "variantwire.h"

namespace scopix::opcda::remote {

WireValue ToWire(const OpcVariant &v)
{
    WireValue w;
    w.vt = v.vt();
    switch (v.vt()) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
        w.value = qint64(v.toInt64().value_or(0));
        break;
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
        // The cast keeps the 64 bits as they are, and FromWire casts them back for VT_UI8, so a
        // pattern with the top bit set survives the trip.
        w.value = quint64(v.toInt64().value_or(0));
        break;
    case VT_ERROR:
        // The code is recovered by parsing the variant's text form; text that does not parse
        // travels as E_FAIL.
        w.value = qint64(ParseHResult(v.toString()).value_or(E_FAIL));
        break;
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        w.value = v.toDouble().value_or(0);
        break;
    case VT_BOOL:
        w.value = v.toBool().value_or(false);
        break;
    case VT_BSTR:
        w.value = v.toString();
        break;
    // Covers VT_EMPTY, VT_NULL, arrays and the rest: the value stays unset and the type code alone
    // tells the other side what it was.
    default:
        break;
    }
    return w;
}

OpcVariant FromWire(const WireValue &w)
{
    switch (w.vt) {
    case VT_EMPTY:
        return {};
    case VT_I1:
        // The narrowing cast keeps the low 8 bits, so 300 from the wire would become 44.
        return OpcVariant::fromI1(std::int8_t(w.value.toLongLong()));
    case VT_I2:
        return OpcVariant::fromI2(std::int16_t(w.value.toLongLong()));
    case VT_I4:
    case VT_INT: {
        OpcVariant v = OpcVariant::fromI4(std::int32_t(w.value.toLongLong()));
        // The value is built as VT_I4 and then retyped; if the retyping gives nothing, the VT_I4
        // variant is returned with the same number.
        return w.vt == VT_I4 ? v : v.changeType(VT_INT).value_or(v);
    }
    case VT_I8:
        return OpcVariant::fromI8(w.value.toLongLong());
    case VT_UI1:
        return OpcVariant::fromUI1(std::uint8_t(w.value.toULongLong()));
    case VT_UI2:
        return OpcVariant::fromUI2(std::uint16_t(w.value.toULongLong()));
    case VT_UI4:
    case VT_UINT: {
        OpcVariant v = OpcVariant::fromUI4(std::uint32_t(w.value.toULongLong()));
        return w.vt == VT_UI4 ? v : v.changeType(VT_UINT).value_or(v);
    }
    case VT_UI8: {
        // Stored as the bits of a signed number, as OpcVariant keeps it.
        OpcVariant v = OpcVariant::fromI8(std::int64_t(w.value.toULongLong()));
        return v.changeType(VT_UI8).value_or(v);
    }
    case VT_ERROR:
        return OpcVariant::fromError(HRESULT(w.value.toLongLong()));
    case VT_R4:
        return OpcVariant::fromR4(float(w.value.toDouble()));
    case VT_R8:
        return OpcVariant::fromR8(w.value.toDouble());
    case VT_DATE:
        return OpcVariant::fromDate(w.value.toDouble());
    case VT_BOOL:
        return OpcVariant::fromBool(w.value.toBool());
    case VT_BSTR:
        return OpcVariant::fromString(w.value.toString());
    default:
        return OpcVariant::typeOnly(w.vt);
    }
}

} // namespace scopix::opcda::remote
