#pragma once

// The designer's moves and resizes taken into the objects' unscaled bounds,
// with the MoveResize undo step.

#include <QList>

class QWidget;

namespace scopix {
class TMnemoDocument;
}

namespace scopix::edit {

// For each selected control of an object, in selection order: a control
// narrower or lower than 1 pixel is made 1 pixel; each of the four bounds
// whose pixel differs from the object's unscaled value at this scale is taken
// from the pixel (so untouched objects keep their exact values at any zoom);
// a changed object marks the document modified, is told its new base size
// and, when recording, gets a "Control" child with its old bounds. The step
// is added only when it holds a child. scale > 0. Returns the objects changed.
int TakeControlBounds(TMnemoDocument &doc, const QList<QWidget *> &selection, double scale,
                      bool record);

} // namespace scopix::edit
