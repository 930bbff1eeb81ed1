// The main window around the run-time designer: the command selection, bounds
// taken into the objects, the keys taken over, the hint, the double click and
// saving the mnemo.

#include "mainform.h"

#include "edithost.h"
#include "groupframehandles.h"

#include "moclasses.h"
#include "movebounds.h"
#include "selectionrules.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

namespace scopix {

// Connects the designer's events to this form. The two drag callbacks dereference m_editHost when
// they fire, so it has to exist before the first drag.
void TMainForm::CreateDesigner()
{
    Designer &d = m_designer;
    d.setShowingHints(Designer::Hint::Control | Designer::Hint::Size | Designer::Hint::Move);
    d.setPopupMenu(m_adjustPopup);
    d.setHandleColor(Qt::white);
    d.setMultiSelectHandleColor(QColor(0xC0, 0xC0, 0xC0)); // silver
    d.setInactiveHandleColor(Qt::white);
    d.OnChangeSelection = [this] { DesignerChangeSelection(); };
    d.OnDragOver = [this](const DesignerDrop &drop) {
        return edit::DesignerDragOver(*m_editHost, drop);
    };
    d.OnDragDrop = [this](const DesignerDrop &drop) { edit::DesignerDragDrop(*m_editHost, drop); };
    d.OnModified = [this] { DesignerModified(); };
    d.OnControlHint = [this](QWidget *c) { return DesignerControlHint(c); };
    d.OnKeyDown = [this](int &key, Qt::KeyboardModifiers m) { DesignerKeyDown(key, m); };
    d.OnDblClick = [this](const QPoint &p) { DesignerDblClick(p); };
    // The count of selected objects: status panel 2.
    m_selectionCount = new QLabel(this);
    // A permanent widget sits at the right end of the bar and is not covered by temporary status
    // messages.
    statusBar()->addPermanentWidget(m_selectionCount);
}

// Needs m_editHost and m_scrollBox to exist already. Parenting the frame to the viewport keeps it
// in client coordinates, which is why each scroll change must place it again.
void TMainForm::CreateGroupFrame()
{
    m_groupFrame = new edit::TGroupFrame(*m_editHost, m_scrollBox->viewport());
    // The handles live in the client area, which does not scroll with the mnemo.
    for (QScrollBar *bar : {m_scrollBox->horizontalScrollBar(), m_scrollBox->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { UpdateGroupFrame(); });
    UpdateGroupFrame();
}

// Leaves out the mnemo itself, which the designer can hold in its selection as the root. With just
// the root selected the list is empty, and the callers treat that as no object selected.
QList<QWidget *> TMainForm::SelectedObjects() const
{
    QList<QWidget *> r = m_designer.selection().items();
    r.removeAll(m_designer.designControl());
    return r;
}

// The target that AdjustPopupMenuPopup stored for a menu opened over several selected objects.
// Null when there is no mnemo, no stored control, or the control belongs to no object.
TMnemoItem *TMainForm::ObjectUnderCursor() const
{
    const TMnemo *m = scopix::OpenProject().Current;
    return m && m_objectUnderCursor ? m->ObjectByControl(m_objectUnderCursor) : nullptr;
}

// Corrects the selection first (group members, then the root) and afterwards derives the count,
// the enabled actions, the group frame and the tree marks from the corrected list.
void TMainForm::DesignerChangeSelection()
{
    // Done before the re-entrancy check, so a nested call also drops the stored control; it may no
    // longer be part of the selection.
    m_objectUnderCursor = nullptr;
    // Closing our own bracket or dropping the mnemo fires the event again;
    // the outer call finishes the work with the final list.
    if (m_inSelectionChange)
        return;
    m_inSelectionChange = true;
    // Clears the flag on an exception too; a flag left set would make later selection changes
    // return early. It is declared after the early return, so a nested call cannot clear the flag
    // of the outer one.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_inSelectionChange};

    TMnemo *m = scopix::OpenProject().Current;
    DesignerSelection &sel = m_designer.selection();
    if (m && m_designer.isActive()) {
        sel.beginUpdate();
        // The widgets found here join the selection before the root rule runs, so that rule judges
        // the completed list.
        for (QWidget *w : edit::MissingGroupMembers(sel.items(), m->Groups()))
            sel.add(w);
        const edit::TRootRule root = edit::ApplyRootRule(sel.items(), m_designer.designControl());
        if (root.RemoveRoot)
            sel.removeAt(sel.indexOf(m_designer.designControl()));
        sel.endUpdate();
    }

    const TMOGroupList none;
    // The lambda gives null for a widget without an object in the mnemo. Without a mnemo the empty
    // list stands in for its groups, so the actions are still worked out and updated.
    const edit::TSelectionActions a = edit::SelectionActions(
        SelectedObjects(), m ? m->Groups() : none, [m](const QWidget *w) -> const TMOInterfaces * {
            const TMnemoItem *item = m ? m->ObjectByControl(w) : nullptr;
            return item ? &item->Intf() : nullptr;
        });
    // With no objects the panel is left blank instead of showing 0.
    m_selectionCount->setText(a.Count > 0 ? QString::number(a.Count) : QString());
    TActionTable &t = *m_actions;
    for (const char *name : {"DeleteAction", "CutAction", "CopyAction", "BringToFrontAction",
                             "SendToBackAction", "AlignAction"})
        t[QString::fromLatin1(name)].setEnabled(a.Count > 0);
    t["MOPropAction"].setEnabled(a.MOProp);
    t["GroupAction"].setEnabled(a.Group);
    t["UnGroupAction"].setEnabled(a.UnGroup);
    t["ChangeMainPasspAction"].setEnabled(a.ChangeMainPassp);
    t["ShiftMainPasspAction"].setEnabled(a.ChangeMainPassp);
    t["ChangeMainPasspStationIDAction"].setEnabled(a.ChangeMainPassp);
    t["MultiPropAction"].setEnabled(a.MultiProp);
    UpdateGroupFrame();
    MarkObjectsTreeSelection();
}

// Writes the bounds of the moved or resized controls back into the document. RecordMoveUndo holds
// for one call: a caller may clear it beforehand, and it is true again on each way out, including
// an exception and a missing mnemo.
void TMainForm::DesignerModified()
{
    TMnemo *m = scopix::OpenProject().Current;
    if (m) {
        DesignerSelection &sel = m_designer.selection();
        sel.beginUpdate();
        // The selection bracket must be closed before the exception goes on, otherwise the
        // selection would stay in its update state.
        try {
            edit::TakeControlBounds(m->Document(), sel.items(), m->Scale(), RecordMoveUndo);
        } catch (...) {
            sel.endUpdate();
            RecordMoveUndo = true;
            throw;
        }
        sel.endUpdate();
        // The frame and the tree positions follow the bounds just taken, so they are refreshed
        // after the document has been changed.
        UpdateGroupFrame();
        RefreshObjectsTreePositions();
        m_actions->updateActions();
    }
    RecordMoveUndo = true;
}

// A key handled here is set to 0 through the reference; a key left unchanged remains for the
// designer. Escape is tested first, so that during a frame drag it cancels the drag.
void TMainForm::DesignerKeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Escape && GroupFrameDragging()) {
        CancelGroupFrameDrag();
        key = 0;
        return;
    }
    // Arrow keys can arrive with the keypad flag, which would make the exact comparisons with Alt
    // and Shift below fail.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // Alt must be the sole modifier and no mouse button may be down, so Alt used during a mouse
    // drag is left alone.
    if (mods == Qt::AltModifier && QApplication::mouseButtons() == Qt::NoButton) {
        if (key == Qt::Key_F4) {
            key = 0;
            close();
            return;
        }
        if (!arrow)
            return; // other Alt keys go on to the designer and the shortcuts
        QScrollBar *bar = key == Qt::Key_Left || key == Qt::Key_Right
                              ? m_scrollBox->horizontalScrollBar()
                              : m_scrollBox->verticalScrollBar();
        const int sign = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1;
        // With a value of 100 and a step of 20, Alt+Left gives 80. QScrollBar keeps the result
        // within its range, so the ends need no check.
        bar->setValue(bar->value() + sign * bar->singleStep());
        key = 0;
        return;
    }
    // A single object has no group frame to resize, so with fewer than two selected the key is
    // passed on unchanged.
    if (arrow && mods == Qt::ShiftModifier && SelectedObjects().size() >= 2) {
        // One arrow moves along one axis: Right gives (1, 0) and Up gives (0, -1).
        ResizeGroupFrame(key == Qt::Key_Left    ? -1
                         : key == Qt::Key_Right ? 1
                                                : 0,
                         key == Qt::Key_Up     ? -1
                         : key == Qt::Key_Down ? 1
                                               : 0);
        key = 0;
    }
}

QString TMainForm::DesignerControlHint(QWidget *control) const
{
    if (!control)
        return {};
    // The class name carries its namespace: in "scopix::TFoo" the last colon is at index 7, so the
    // text from 8, "TFoo", is looked up. Without a colon the index is -1 and the whole name is
    // kept.
    QString cls = QString::fromLatin1(control->metaObject()->className());
    cls = cls.mid(cls.lastIndexOf(QLatin1Char(':')) + 1);
    const TMOClass *c = WorkingMOClassList().FindByClassName(cls);
    return c ? c->Name : QString();
}

// Works in adjust mode with an open mnemo. An empty selection leads to the mnemo's properties,
// otherwise one object's properties are shown.
void TMainForm::DesignerDblClick(const QPoint &rootPoint)
{
    TMnemo *m = scopix::OpenProject().Current;
    if (!scopix::OpenProject().AdjustMode || !m)
        return;
    m_objectUnderCursor = nullptr;
    const QList<QWidget *> selected = SelectedObjects();
    if (selected.isEmpty()) {
        m_actions->Find(QStringLiteral("MnemPropAction"))->trigger();
        return;
    }
    // A single selected object is taken wherever the click fell. With several, the control under
    // the point decides, and it may be the root or nothing, hence the checks that follow.
    QWidget *c = selected.size() == 1 ? selected.constFirst() : m_designer.controlAt(rootPoint);
    if (!c)
        return;
    if (TMnemoItem *item = m->ObjectByControl(c))
        ShowObjectPropertyDialog(*item, m->mapToGlobal(rootPoint));
}

// Prepares the menu just before it shows. With fewer than two objects the state set by
// DesignerChangeSelection stands; with more, the properties command needs one target under the
// pointer.
void TMainForm::AdjustPopupMenuPopup()
{
    m_objectUnderCursor = nullptr;
    TMnemo *m = scopix::OpenProject().Current;
    if (!m)
        return;
    PasteActionUpdate();
    if (SelectedObjects().size() >= 2) {
        QAction &prop = (*m_actions)["MOPropAction"];
        // Disabled first and enabled again once the popup point, converted from screen to mnemo
        // coordinates, hits a real object. That control is kept for ObjectUnderCursor.
        prop.setEnabled(false);
        QWidget *c = m_designer.controlAt(m->mapFromGlobal(m_designer.popupPoint()));
        if (c && m->ObjectByControl(c)) {
            m_objectUnderCursor = c;
            prop.setEnabled(true);
        }
    }
}

// The action and the separate menu item must agree, so both get the same answer. The menu item may
// not exist, the action must.
void TMainForm::PasteActionUpdate()
{
    const bool on = edit::PasteActionUpdate(*m_editHost, m_editHost->Clipboard());
    (*m_actions)["PasteAction"].setEnabled(on);
    if (m_pasteMenuItem)
        m_pasteMenuItem->setEnabled(on);
}

// Returns false when there is no mnemo or when the save reports failure; a successful save is also
// written to the journal.
bool TMainForm::SaveCurrentMnemo()
{
    TMnemo *m = scopix::OpenProject().Current;
    if (!m)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors form a stack in Qt, so this one must be taken off exactly once. The
    // destructor does it and clears the status text on a normal return and on an exception alike.
    struct Restore
    {
        TMainForm &f;
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            f.ShowStatusText(QString());
        }
    } restore{*this};
    ShowStatusText(QStringLiteral("Сохранение настроек мнемосхемы ..."));
    const bool saved = m->SaveMnemo();
    if (saved)
        m_subs.Journal(QStringLiteral("Tarnis_Adjust"),
                       QStringLiteral("Изменены настройки мнемосхемы ") + QLatin1Char('"') +
                           m->Header().Name + QLatin1Char('"'),
                       scopix::OpenProject().UserName);
    m_actions->updateActions();
    return saved;
}

// The user's right is checked before the save; without it the command does nothing.
void TMainForm::SaveActionExecute()
{
    if (m_subs.CheckRight(QStringLiteral("EditAdvancedMode")))
        SaveCurrentMnemo();
}

void TMainForm::MnemPropActionExecute()
{
    ShowMnemoProperties();
}

// Seams of the windows and commands built by other parts of the program.

void TMainForm::MarkObjectsTreeSelection()
{
    // The objects tree is not built yet.
}

void TMainForm::RefreshObjectsTreePositions()
{
    // The objects tree's position editors are not built yet.
}

bool TMainForm::GroupFrameDragging() const
{
    return m_groupFrame && m_groupFrame->Dragging();
}

// Ends the drag through the frame's own mouse-up handler, called with true, so no separate cancel
// path is needed.
void TMainForm::CancelGroupFrameDrag()
{
    if (m_groupFrame)
        m_groupFrame->HandleMouseUp(true);
}

// Takes steps of -1, 0 or 1 from DesignerKeyDown. A zero skips its axis, so one arrow key changes
// either the width or the height.
void TMainForm::ResizeGroupFrame(int dx, int dy)
{
    if (dx != 0)
        edit::ResizeGroupWidth(*m_editHost, dx, false, true);
    if (dy != 0)
        edit::ResizeGroupHeight(*m_editHost, dy, false, true);
    m_actions->updateActions();
}

// Passes the object's control on instead of the item, together with the mnemo that is current at
// this moment.
void TMainForm::ShowObjectPropertyDialog(TMnemoItem &item, const QPoint &screen)
{
    if (TMnemo *m = CurrentMnemo())
        edit::EditObjectProperties(*m_editHost, *m, item.Control(), false, false, screen);
}

void TMainForm::ShowMnemoProperties()
{
    // The project tree's mnemo-properties command is not built yet.
}

} // namespace scopix
