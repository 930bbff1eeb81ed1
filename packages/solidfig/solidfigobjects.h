#pragma once

// The package's two mnemo-object classes.

#include "keyedimage.h"
#include "sxintf.h"

#include <QUuid>

namespace solidfig {

inline constexpr QUuid SolidFigBaseID = sx::Guid("{7500540F-9EA5-42F0-B5AA-37E203DFCBB8}");
inline constexpr QUuid SolidFigFreeFormID = sx::Guid("{C2E8A5A0-69D4-45BD-9731-507F97AC3363}");

// The package's pictures and icons (Qt resources of this library).
void InitResources();

} // namespace solidfig

// The 3D primitive. Its mnemo-object interfaces come with the object's own
// work; until then the host sees a control that answers none.
class TSolidFigBase : public solidfig::TKeyedImage, public TMOControlBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSolidFigBase(QWidget *parent = nullptr);
};

// The imported 3D model; interfaces as above.
class TSolidFigFreeForm : public solidfig::TKeyedImage, public TMOControlBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSolidFigFreeForm(QWidget *parent = nullptr);
};
