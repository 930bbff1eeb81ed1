/*
 * Groups or ungroups the selected objects through one routine, Regroup, which checks the
 * selection, records the undo step, changes the mnemo's group list and only then has the host
 * refresh itself.
 */
#include "grouping.h"

#include "undoreplay.h"

namespace scopix::edit {

namespace {

bool Regroup(TEditHost &host, bool group)
{
    TMnemo *m = AdjustedMnemo(host);
    const QList<QWidget *> selected = host.Selection().Controls();
    if (!m || selected.size() < 2)
        return false;
    TMOGroupList &groups = m->Groups();
    if (group ? SelectionInOneGroup(selected, groups) : !AnyGroupFullySelected(selected, groups))
        return false;
    {
        // AppendGroups has to run before the list is changed, as the step must hold the old
        // groups; the block ends the recording before the change starts.
        TUndoRecording undo(m->UndoList(), TUndoKind::Grouping,
                            group ? QStringLiteral("Группировка объектов")
                                  : QStringLiteral("Разгруппировка объектов"),
                            group ? QStringLiteral("Group") : QStringLiteral("Ungroup"));
        AppendGroups(undo.element(), *m);
        undo.Commit();
    }
    if (group)
        GroupSelectedControls(selected, groups);
    else
        UngroupSelectedControls(selected, groups);
    host.DesignerChangeSelection();
    m->SetModified(true);
    host.RefreshObjectsTree();
    return true;
}

} // namespace

bool GroupActionExecute(TEditHost &host)
{
    return Regroup(host, true);
}

bool UnGroupActionExecute(TEditHost &host)
{
    return Regroup(host, false);
}

} // namespace scopix::edit
