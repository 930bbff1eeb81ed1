/*
 * Works out which controls should join or leave a selection and which commands it enables; the
 * results are returned, and neither the selection nor the groups are changed.
 */
#include "selectionrules.h"

namespace scopix::edit {

QList<QWidget *> MissingGroupMembers(const TMOSelection &selection, const TMOGroupList &groups)
{
    QList<QWidget *> missing;
    for (const QWidget *c : selection) {
        const int g = FindControlGroup(c, groups);
        if (g < 0)
            continue;
        // Two selected controls of one group would both report its other members, hence the second
        // check. Members found here are not followed into further groups.
        for (QWidget *m : groups.GetItem(g)->Members.Controls())
            if (!selection.contains(m) && !missing.contains(m))
                missing << m;
    }
    return missing;
}

TRootRule ApplyRootRule(const TMOSelection &selection, const QWidget *root)
{
    TRootRule r;
    const bool hasRoot = root && selection.contains(root);
    // A root selected alone stays, with a count of 0; a root with two objects is to be removed,
    // and the count is 2.
    r.RemoveRoot = hasRoot && selection.size() > 1;
    r.Count = int(selection.size()) - (hasRoot ? 1 : 0);
    return r;
}

TSelectionActions
SelectionActions(const TMOSelection &objects, const TMOGroupList &groups,
                 const std::function<const TMOInterfaces *(const QWidget *)> &intf)
{
    TSelectionActions a;
    const int n = int(objects.size());
    a.Count = n;
    a.Delete = a.Cut = a.Copy = a.BringToFront = a.SendToBack = a.Align = n > 0;
    a.MOProp = n == 1;
    a.Group = n >= 2 && !SelectionInOneGroup(objects, groups);
    a.UnGroup = n >= 2 && AnyGroupFullySelected(objects, groups);
    for (const QWidget *c : objects) {
        const TMOInterfaces *i = intf(c);
        if (!i)
            continue;
        // One object with the interface is enough to enable the command, so the loop can stop once
        // both flags are set.
        a.ChangeMainPassp = a.ChangeMainPassp || i->ChangePassp;
        a.MultiProp = a.MultiProp || i->Properties;
        if (a.ChangeMainPassp && a.MultiProp)
            break;
    }
    return a;
}

} // namespace scopix::edit
