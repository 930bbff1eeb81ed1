#pragma once

// One figure description turned into scene nodes under a figure holder. The
// shared renderer and the property dialog's preview build through here, so
// both show the same objects.

#include "scene.h"
#include "solidfigtypes.h"

namespace solidfig {

// Node names of a figure: the top object and the parts below it.
inline const QString FigureName = QStringLiteral("SolidFigFigure");
QString FigurePartName(int part); // 1 to 3

// Builds Figure under Holder (emptied by the caller), with Scene's root as the
// owner of scene-owned objects, then colours every material of Materials and
// binds the figure's top object and its direct children to Material.
void CreateFigure(const TFigureProps &Figure, scene3d::Scene &Scene, scene3d::Node &Holder,
                  scene3d::MaterialLibrary &Materials, const scene3d::Material &Material);

} // namespace solidfig
