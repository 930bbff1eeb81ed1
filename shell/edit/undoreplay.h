#pragma once

// Undo steps: the pieces every writer records (full object elements,
// identifier elements, the group list, the z-order) and the replay of the
// newest step of the current mnemo.

#include "editseams.h"

#include <QDomElement>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <vector>

namespace scopix::edit {

// The mnemo's objects in stacking order, bottom first (detached ones left out).
std::vector<TMnemoItem *> ZOrderOf(const TMnemo &mnemo);

// <Control><ID>{…}</ID></Control>
void AppendIdentifier(QDomElement parent, const QUuid &id);
// <Control> with ID, Left, Top, Width, Height: unscaled bounds before a change.
void AppendBounds(QDomElement parent, const QUuid &id, const QRectF &bounds);
// One Group element per group of the mnemo, in list order.
void AppendGroups(QDomElement parent, TMnemo &mnemo);
// One identifier element per object in stacking order.
void AppendZOrder(QDomElement parent, const TMnemo &mnemo);
// The object of a step's Control element (its ID child); nullptr when none.
TMnemoItem *FindStepObject(const TMnemo &mnemo, const QDomElement &control);

// The groups rebuilt from Group children of parent; afterwards exactly the
// members of groups hidden in design are detached.
void RebuildGroups(TMnemo &mnemo, const QDomElement &parent);

struct TUndoActionState
{
    bool Enabled = false;
    QString Hint;
};
TUndoActionState UndoActionUpdate(const TEditHost &host);

// Replays and removes the newest step. False when there was none or the
// replay stopped (the step then stays the newest).
bool UndoActionExecute(TEditHost &host);

} // namespace scopix::edit
