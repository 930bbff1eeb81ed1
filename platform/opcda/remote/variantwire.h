#pragma once

// Values between the in-process OPC types and their wire form.

#include "opctypes.h"
#include "protocol.h"

namespace scopix::opcda::remote {

WireValue ToWire(const OpcVariant &v);
OpcVariant FromWire(const WireValue &v);

} // namespace scopix::opcda::remote
