#pragma once

// Lining up the selected objects: to a common edge or centre, or with equal
// gaps, groups among them moving as rigid blocks.

#include "editseams.h"

#include <QPointF>
#include <QRectF>

#include <map>
#include <vector>

namespace scopix::edit {

enum TAlignMode : int {
    AlignNone = 0,
    AlignLeftTop = 1,     // "По левой стороне" / "По верхнему краю"
    AlignRightBottom = 2, // "По правой стороне" / "По нижнему краю"
    AlignCenter = 3,
    AlignSpacing = 4, // "Равные расстояния"
};

struct TAlignObject
{
    QRectF Bounds;  // unscaled
    int Group = -1; // index into the group bounds; -1 ungrouped
};

// The new unscaled left-top of each object, in the given (selection) order.
// groupBounds: the fixed bounds of each group an object names. When one group
// holds every object, each object is a block of its own.
std::vector<QPointF> AlignedPositions(const std::vector<TAlignObject> &objects,
                                      const std::map<int, QRectF> &groupBounds, int horizontal,
                                      int vertical);

// Asks the host for the modes and aligns the selection; one "Align" step.
// False when nothing was done.
bool AlignActionExecute(TEditHost &host);

} // namespace scopix::edit
