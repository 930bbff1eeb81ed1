#pragma once

// The rules that turn the designer's raw selection into the selection the
// edit commands work on, and which commands that selection enables.

#include "mogroups.h"
#include "mointerfaces.h"

#include <QList>

#include <functional>

class QWidget;

namespace scopix::edit {

// The members of the groups of selected controls that are not selected yet,
// in selection order, each group being the first one that lists the control.
QList<QWidget *> MissingGroupMembers(const TMOSelection &selection, const TMOGroupList &groups);

struct TRootRule
{
    bool RemoveRoot = false; // the root is selected together with objects
    int Count = 0;           // controls other than the root
};
TRootRule ApplyRootRule(const TMOSelection &selection, const QWidget *root);

struct TSelectionActions
{
    int Count = 0;
    bool Delete = false, Cut = false, Copy = false, BringToFront = false, SendToBack = false,
         Align = false;
    bool MOProp = false;
    bool Group = false, UnGroup = false;
    bool ChangeMainPassp = false; // and the shift and station ones
    bool MultiProp = false;

    bool operator==(const TSelectionActions &) const = default;
};
// objects: the selection without the root; intf: an object's interfaces,
// nullptr for a control of no object.
TSelectionActions
SelectionActions(const TMOSelection &objects, const TMOGroupList &groups,
                 const std::function<const TMOInterfaces *(const QWidget *)> &intf);

} // namespace scopix::edit
