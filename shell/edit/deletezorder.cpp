/*
 * Changes which objects a mnemo holds, how they are stacked and which are selected. Deletion and
 * reordering both write the old state to the undo list before they touch a control, then mark the
 * mnemo modified. Both reorder commands share Reorder, which changes the real controls and a local
 * list in step. Scope guards close the busy state, the selection bracket and the designer switch
 * on the way out, in reverse order of their declaration.
 */
#include "deletezorder.h"

#include "messages.h"
#include "settings.h"
#include "undoreplay.h"

#include <QScopeGuard>

namespace scopix::edit {

namespace {

// The object controls on the mnemo, bottom first.
QList<QWidget *> StackedControls(const TMnemo &mnemo)
{
    QList<QWidget *> controls;
    for (TMnemoItem *item : ZOrderOf(mnemo))
        controls << item->Control();
    return controls;
}

// The selected controls raised to the top (or lowered to the bottom) one by
// one, so that they keep their order among themselves and the others theirs.
bool Reorder(TEditHost &host, bool toFront)
{
    TMnemo *m = AdjustedMnemo(host);
    const QList<QWidget *> selected = host.Selection().Controls();
    if (!m || selected.isEmpty())
        return false;
    {
        TUndoRecording undo(m->UndoList(), TUndoKind::ZOrder, QStringLiteral("Изменение Z-порядка"),
                            QStringLiteral("ZOrder"));
        AppendZOrder(undo.element(), *m);
        undo.Commit();
    }
    QList<QWidget *> children = StackedControls(*m);
    const int n = int(children.count());
    if (toFront) {
        // After a raise, i stays, because the next control has slid into its slot; the shrinking
        // limit keeps raised ones from being visited again. With A B C D and B, D selected, B is
        // raised to give A C D B, then D to give A C B D.
        int i = 0, moved = 0;
        while (i < n - moved) {
            QWidget *c = children.at(i);
            if (selected.contains(c)) {
                c->raise();
                children.move(i, n - 1);
                ++moved;
            } else {
                ++i;
            }
        }
    } else {
        // The mirror walk from the top. n - k is one more than the number lowered, so the loop
        // stops when only lowered controls remain at or below i. With A B C D and A, C selected, C
        // goes down first, then A, giving A C B D.
        int i = n - 1, k = n - 1;
        while (n - k != i + 2 && i >= 0) {
            QWidget *c = children.at(i);
            if (selected.contains(c)) {
                c->lower();
                children.move(i, 0);
                --k;
            } else {
                --i;
            }
        }
    }
    m->SetModified(true);
    return true;
}

} // namespace

bool DeleteActionExecute(TEditHost &host)
{
    TMnemo *m = host.CurrentMnemo();
    const QList<QWidget *> selected = host.Selection().Controls();
    if (!m || selected.isEmpty())
        return false;
    TMnemo &mnemo = *m;
    // With confirmation switched on, any answer but Yes, including Cancel, leaves everything as it
    // was.
    if (Settings().MODeleteConfirm &&
        Ask(QStringLiteral("Подтвердите удаление"),
            QStringLiteral("Вы действительно желаете удалить выбранные объекты ?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
            QMessageBox::Yes) != QMessageBox::Yes)
        return false;

    std::vector<TMnemoItem *> items;
    for (QWidget *c : selected)
        if (TMnemoItem *item = mnemo.ObjectByControl(c))
            items.push_back(item);
    if (items.empty())
        return false;

    const auto done = qScopeGuard([&] {
        mnemo.SetModified(true);
        host.RefreshObjectsTree();
    });
    {
        TUndoRecording undo(mnemo.UndoList(), TUndoKind::Deletion,
                            QStringLiteral("Удаление объектов"), QStringLiteral("Del"));
        QDomDocument &doc = undo.document();
        QDomElement objects = doc.createElement(QStringLiteral("Objects"));
        QDomElement groups = doc.createElement(QStringLiteral("Groups"));
        QDomElement zorder = doc.createElement(QStringLiteral("ZOrder"));
        undo.element().appendChild(objects);
        undo.element().appendChild(groups);
        undo.element().appendChild(zorder);
        // Objects, groups and stacking order are saved together before the removal below, which
        // changes all three.
        for (TMnemoItem *item : items)
            item->SaveToXML(objects);
        AppendGroups(groups, mnemo);
        AppendZOrder(zorder, mnemo);
        undo.Commit();
    }

    host.DesignerOff();
    // Declared after done, so it runs first: the designer is back on before the mnemo is marked
    // modified and the objects tree refreshed.
    const auto on = qScopeGuard([&] {
        host.DesignerOn(mnemo);
        host.DesignerChangeSelection();
    });
    for (TMnemoItem *item : items) {
        // The index is looked up anew for each object, because removeAt shifts the later groups
        // down. Deleting one member dissolves its whole group, while the members not selected stay
        // on the mnemo.
        const int g = FindControlGroup(item->Control(), mnemo.Groups());
        if (g >= 0)
            mnemo.Groups().removeAt(g);
        mnemo.RemoveObject(item);
    }
    return true;
}

bool BringToFrontActionExecute(TEditHost &host)
{
    return Reorder(host, true);
}

bool SendToBackActionExecute(TEditHost &host)
{
    return Reorder(host, false);
}

void SelectAllActionExecute(TEditHost &host)
{
    if (!AdjustedMnemo(host))
        return;
    host.BeginBusy();
    host.ShowStatusNow(QStringLiteral("Выделение всех объектов ..."));
    const auto done = qScopeGuard([&] {
        host.EndBusy();
        host.ShowStatusNow(QString());
    });
    host.Selection().BeginUpdate();
    // Runs before the guard above, so the single selection change is reported while the busy state
    // still holds.
    const auto close = qScopeGuard([&] { host.Selection().EndUpdate(); });
    host.Selection().SelectAll();
}

bool SelectAllActionUpdate(const TEditHost &host)
{
    const TMnemo *m = AdjustedMnemo(host);
    return m && m->ObjectCount() > 0;
}

} // namespace scopix::edit
