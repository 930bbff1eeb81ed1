#pragma once

// The class GUIDs of the package and its pictures.

#include "sxintf.h"

#include <QUuid>

namespace solidfig {

inline constexpr QUuid SolidFigBaseID = sx::Guid("{7500540F-9EA5-42F0-B5AA-37E203DFCBB8}");
inline constexpr QUuid SolidFigFreeFormID = sx::Guid("{C2E8A5A0-69D4-45BD-9731-507F97AC3363}");

// The package's pictures and icons (Qt resources of this library).
void InitResources();

} // namespace solidfig
