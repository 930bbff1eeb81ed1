/*
 * Writes the XML pieces of an undo step and replays the newest step of the adjusted mnemo. The
 * Append functions record IDs, bounds, groups and stacking order; the replay finds the recorded
 * objects again by ID. UndoActionExecute picks a helper by the step's kind, and a helper that
 * cannot go on throws Stop, which leaves the step in the list. The step is taken off only after a
 * complete replay, and what a stopped replay already changed is not rolled back.
 */
#include "undoreplay.h"

#include "mnemoxml.h"
#include "sxutils.h"

namespace scopix::edit {

namespace {

const QString ControlTag = QStringLiteral("Control");

// A step that names something missing ends the replay where it is.
struct Stop
{
};

// Turns a failed lookup into Stop, so the helpers below can work with a reference and need no null
// check of their own.
TMnemoItem &RequiredObject(const TMnemo &mnemo, const QDomElement &control)
{
    TMnemoItem *item = FindStepObject(mnemo, control);
    if (!item)
        throw Stop{};
    return *item;
}

// A scale of zero or less counts as 1, so restored positions do not collapse to the origin.
double Zoom(const TMnemo &mnemo)
{
    return mnemo.Scale() > 0 ? mnemo.Scale() : 1.0;
}

void ReloadObjects(TMnemo &mnemo, const QDomElement &step)
{
    for (QDomElement c = step.firstChildElement(ControlTag); !c.isNull();
         c = c.nextSiblingElement(ControlTag)) {
        TMnemoItem &item = RequiredObject(mnemo, c);
        try {
            item.LoadFromXML(c, false);
        } catch (const std::exception &) {
            throw Stop{};
        }
    }
}

void RemoveInserted(TEditHost &host, TMnemo &mnemo, const QDomElement &step)
{
    for (QDomElement c = step.firstChildElement(ControlTag); !c.isNull();
         c = c.nextSiblingElement(ControlTag)) {
        TMnemoItem &item = RequiredObject(mnemo, c);
        // The designer must not keep a control that is about to be freed.
        host.Selection().Deselect(item.Control());
        // The whole group goes, not just this member, and it leaves the list while the control
        // still exists.
        const int g = FindControlGroup(item.Control(), mnemo.Groups());
        if (g >= 0)
            mnemo.Groups().removeAt(g);
        mnemo.RemoveObject(&item);
    }
    host.RefreshObjectsTree();
}

void RestoreBounds(TMnemo &mnemo, const QDomElement &step)
{
    // Recorded bounds are unscaled, so the widget position is multiplied by the zoom, with halves
    // going to the even number: a Left of 5 at zoom 0.5 gives 2.5 and lands on 2.
    const double z = Zoom(mnemo);
    for (QDomElement c = step.firstChildElement(ControlTag); !c.isNull();
         c = c.nextSiblingElement(ControlTag)) {
        TMnemoItem &item = RequiredObject(mnemo, c);
        const auto num = [&](const char *name) {
            return sx::ParseReal(mnxml::ChildText(c, QString::fromLatin1(name))).value_or(0);
        };
        const QRectF b(num("Left"), num("Top"), num("Width"), num("Height"));
        item.SetBounds(b);
        item.Control()->move(sx::RoundHalfEven(b.left() * z), sx::RoundHalfEven(b.top() * z));
        if (IMOResize *r = item.Intf().Resize)
            r->BaseSizeChanged(sx::RoundHalfEven(b.height()), sx::RoundHalfEven(b.width()));
        item.SetScale(z);
    }
}

void RestoreZOrder(const TMnemo &mnemo, const QDomElement &parent, bool skipMissing)
{
    // Each raise() puts a control on top of its siblings, so a list recorded bottom first, such as
    // A, B, C, ends with C on top. Controls not listed end up below the listed ones.
    for (QDomElement c = parent.firstChildElement(ControlTag); !c.isNull();
         c = c.nextSiblingElement(ControlTag)) {
        TMnemoItem *item = FindStepObject(mnemo, c);
        if (!item) {
            if (skipMissing)
                continue;
            throw Stop{};
        }
        item->Control()->raise();
    }
}

void Recreate(TEditHost &host, TMnemo &mnemo, const QDomElement &step)
{
    const QDomElement objects = step.firstChildElement(QStringLiteral("Objects"));
    if (objects.firstChildElement(ControlTag).isNull())
        throw Stop{};
    // Stop does not derive from std::exception, so one thrown in this block passes the handler
    // below unchanged.
    try {
        int index = mnemo.ObjectCount();
        for (QDomElement c = objects.firstChildElement(ControlTag); !c.isNull();
             c = c.nextSiblingElement(ControlTag)) {
            // A replay that stopped part-way brought some back already.
            if (FindStepObject(mnemo, c))
                continue;
            // An unreadable ClassID becomes the null GUID; a class the host does not know ends the
            // replay before its object is loaded.
            const QUuid classID =
                sx::ParseGuid(c.attribute(QStringLiteral("ClassID"))).value_or(QUuid());
            if (!host.ClassInfo(classID))
                throw Stop{};
            const int before = mnemo.ObjectCount();
            mnemo.Document().LoadObject(c, index++);
            // The count catches a load that adds nothing without throwing. Only with exactly one
            // more object can the last one be taken as the new one.
            if (mnemo.ObjectCount() != before + 1)
                throw Stop{};
            TMnemoItem &item = *mnemo.Object(mnemo.ObjectCount() - 1);
            QWidget *control = item.Control();
            // Children made after the mnemo was shown start hidden.
            control->show();
            // Drops the first letter of the class name, so TPhaseHist gives the name base
            // PhaseHist.
            mnemo.MakeObjectName(control,
                                 QString::fromLatin1(control->metaObject()->className()).mid(1));
            if (IMOResize *r = item.Intf().Resize)
                r->BaseSizeChanged(sx::RoundHalfEven(item.Bounds().height()),
                                   sx::RoundHalfEven(item.Bounds().width()));
            if (IMOMnemoShowHide *s = item.Intf().ShowHide)
                s->MnemoShowHide(true);
        }
    } catch (const std::exception &) {
        throw Stop{};
    }
    RestoreZOrder(mnemo, step.firstChildElement(QStringLiteral("ZOrder")), true);
    // Runs after the objects are back, because RebuildGroups walks the document's objects to
    // attach and show them.
    RebuildGroups(mnemo, step.firstChildElement(QStringLiteral("Groups")));
    host.RefreshObjectsTree();
}

} // namespace

std::vector<TMnemoItem *> ZOrderOf(const TMnemo &mnemo)
{
    std::vector<TMnemoItem *> order;
    // Qt keeps child widgets in stacking order and raise() moves one to the end, so this list is
    // the counterpart of RestoreZOrder.
    for (QObject *child : mnemo.children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (TMnemoItem *item = w ? mnemo.ObjectByControl(w) : nullptr)
            order.push_back(item);
    }
    return order;
}

void AppendIdentifier(QDomElement parent, const QUuid &id)
{
    // A QDomElement is a handle to a shared node, so appending to the by-value parent changes the
    // caller's document.
    QDomElement c = parent.ownerDocument().createElement(ControlTag);
    parent.appendChild(c);
    mnxml::AppendText(c, QStringLiteral("ID"), sx::GuidToString(id));
}

void AppendBounds(QDomElement parent, const QUuid &id, const QRectF &bounds)
{
    QDomElement e = parent.ownerDocument().createElement(ControlTag);
    mnxml::AppendText(e, QStringLiteral("ID"), sx::GuidToString(id));
    mnxml::AppendText(e, QStringLiteral("Left"), sx::FormatReal(bounds.left()));
    mnxml::AppendText(e, QStringLiteral("Top"), sx::FormatReal(bounds.top()));
    mnxml::AppendText(e, QStringLiteral("Width"), sx::FormatReal(bounds.width()));
    mnxml::AppendText(e, QStringLiteral("Height"), sx::FormatReal(bounds.height()));
    parent.appendChild(e);
}

void AppendGroups(QDomElement parent, TMnemo &mnemo)
{
    SaveMOGroupsToXML(mnemo.Groups(), parent, mnemo.Document());
}

void AppendZOrder(QDomElement parent, const TMnemo &mnemo)
{
    for (TMnemoItem *item : ZOrderOf(mnemo))
        AppendIdentifier(parent, item->ID());
}

TMnemoItem *FindStepObject(const TMnemo &mnemo, const QDomElement &control)
{
    const QUuid id =
        sx::ParseGuid(mnxml::ChildText(control, QStringLiteral("ID"))).value_or(QUuid());
    // A missing or unreadable ID becomes the null GUID, which is never looked up.
    return id.isNull() ? nullptr : mnemo.ObjectByID(id);
}

void RebuildGroups(TMnemo &mnemo, const QDomElement &parent)
{
    LoadMOGroupsFromXML(mnemo.Groups(), parent, mnemo.Document());
    // Members of groups that are gone or no longer hidden come back.
    for (const auto &item : mnemo.Document().Objects()) {
        QWidget *c = item->Control();
        if (c && c->parentWidget() != &mnemo) {
            // setParent() hides a widget, so it has to be shown again.
            c->setParent(&mnemo);
            c->show();
        }
    }
    // Hiding comes last; done earlier, the loop above would attach the hidden members again.
    for (int i = 0; i < mnemo.Groups().count(); ++i)
        ApplyHideInDesign(*mnemo.Groups().GetItem(i), &mnemo);
}

TUndoActionState UndoActionUpdate(const TEditHost &host)
{
    TMnemo *m = AdjustedMnemo(host);
    if (!m || m->UndoList().isEmpty())
        return {false, QStringLiteral("Отменить действие")};
    const TUndo *last = m->UndoList().GetItem(m->UndoList().count() - 1);
    return {true, QStringLiteral("Отменить '") + last->Caption + QStringLiteral("'")};
}

bool UndoActionExecute(TEditHost &host)
{
    TMnemo *m = AdjustedMnemo(host);
    if (!m || m->UndoList().isEmpty())
        return false;
    TMnemo &mnemo = *m;
    TUndoList &list = mnemo.UndoList();
    const TUndo &step = *list.GetItem(list.count() - 1);
    // step refers to an entry of the list, so it must not be used after TakeLast() below.
    const QDomElement e = step.Node;
    try {
        switch (step.Kind) {
        case TUndoKind::ObjectProperties: {
            TMnemoItem &item = RequiredObject(mnemo, e.firstChildElement(ControlTag));
            try {
                item.LoadFromXML(e.firstChildElement(ControlTag), false);
            } catch (const std::exception &) {
                throw Stop{};
            }
            break;
        }
        case TUndoKind::Properties:
            ReloadObjects(mnemo, e);
            break;
        case TUndoKind::Deletion:
            Recreate(host, mnemo, e);
            break;
        case TUndoKind::Insertion:
            RemoveInserted(host, mnemo, e);
            break;
        case TUndoKind::Geometry:
            RestoreBounds(mnemo, e);
            break;
        case TUndoKind::Grouping:
            RebuildGroups(mnemo, e);
            host.RefreshObjectsTree();
            break;
        case TUndoKind::ZOrder:
            RestoreZOrder(mnemo, e, false);
            break;
        default:
            return false;
        }
    } catch (const Stop &) {
        return false;
    }
    host.TakeSelectedBounds();
    host.DesignerChangeSelection();
    list.TakeLast();
    // Asked after the step is gone, since the answer concerns the shortened list. The flag is only
    // cleared here, not set.
    if (list.BackAtSavedState())
        mnemo.SetModified(false);
    return true;
}

} // namespace scopix::edit
