/*
 * Lets the editing functions work on the main window through one host object instead of knowing
 * the form. Most calls are passed straight to the form, its designer or its scroll area, and
 * passport questions go to the host control. The object itself keeps a clipboard and a selection
 * wrapper. Both the form and the designer's selection are used by reference, so the form must
 * outlive this host.
 */
#include "edithost.h"

#include "alignform.h"
#include "mainform.h"
#include "shiftpasspform.h"
#include "sxcontrolhost.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

namespace scopix {

TMainEditHost::TMainEditHost(TMainForm &form)
    : m_form(form), m_clipboard(std::make_unique<edit::TSystemClipboard>())
{
    m_selection = std::make_unique<edit::TDesignerEditSelection>(
        form.FormDesigner().selection(), [this](const QWidget *w) {
            // The mnemo is looked up on each call, so the filter follows a change of mnemo.
            // Controls without an object, such as the root, do not count.
            const TMnemo *m = CurrentMnemo();
            return m && m->ObjectByControl(w);
        });
}

TMainEditHost::~TMainEditHost() = default;

TMnemo *TMainEditHost::CurrentMnemo() const
{
    return m_form.CurrentMnemo();
}

bool TMainEditHost::AdjustMode() const
{
    return m_form.AdjustMode();
}

std::optional<TMnemoClassInfo> TMainEditHost::ClassInfo(const QUuid &classID) const
{
    return edit::RegisteredClassInfo(classID);
}

QString TMainEditHost::ClassPackageFileOf(const QWidget *control) const
{
    return edit::RegisteredPackageFileOf(control);
}

// Hides the design control while the designer still has its mnemo, then detaches it. DesignerOn
// does the reverse: it attaches first and shows afterwards.
void TMainEditHost::DesignerOff()
{
    m_form.FormDesigner().setDesignControlVisible(false);
    m_form.SetDesignerMnemo(nullptr);
}

void TMainEditHost::DesignerOn(TMnemo &mnemo)
{
    m_form.SetDesignerMnemo(&mnemo);
    m_form.FormDesigner().setDesignControlVisible(true);
}

// Takes the bounds without recording a move for undo. The flag needs no reset here, since
// DesignerModified sets it back to true.
void TMainEditHost::TakeSelectedBounds()
{
    m_form.RecordMoveUndo = false;
    m_form.DesignerModified();
}

void TMainEditHost::DesignerChangeSelection()
{
    m_form.DesignerChangeSelection();
}

void TMainEditHost::RefreshObjectsTree()
{
    m_form.RefreshObjectsTree();
}

// The outer size of the scroll area, with frame and scroll bars; ScrollClientSize gives the
// visible inside. Both return an invalid size when there is no scroll area.
QSize TMainEditHost::ScrollBoxSize() const
{
    QScrollArea *box = m_form.ScrollBox();
    return box ? box->size() : QSize();
}

QPoint TMainEditHost::ScrollPosition() const
{
    QScrollArea *box = m_form.ScrollBox();
    return box ? QPoint(box->horizontalScrollBar()->value(), box->verticalScrollBar()->value())
               : QPoint();
}

// The scroll bars limit the values to their ranges, so a position beyond the mnemo ends at the
// nearest edge.
void TMainEditHost::SetScrollPosition(const QPoint &position)
{
    if (QScrollArea *box = m_form.ScrollBox()) {
        box->horizontalScrollBar()->setValue(position.x());
        box->verticalScrollBar()->setValue(position.y());
    }
}

QPoint TMainEditHost::PopupPoint() const
{
    return m_form.FormDesigner().popupPoint();
}

void TMainEditHost::ShowStatusNow(const QString &text)
{
    m_form.ShowStatusText(text);
    // Paints the bar at once; a long operation that follows would hold up the event loop and the
    // text would appear too late.
    if (QStatusBar *bar = m_form.statusBar())
        bar->repaint();
}

void TMainEditHost::BeginBusy()
{
    m_form.BeginBusy();
}

void TMainEditHost::EndBusy()
{
    m_form.EndBusy();
}

// Painting is off while the form is reactivated, so intermediate steps do not flicker; turning it
// on again causes one repaint.
void TMainEditHost::AfterObjectDialog()
{
    m_form.setUpdatesEnabled(false);
    m_form.FormActivate();
    m_form.setUpdatesEnabled(true);
}

bool TMainEditHost::ConfigurePalette()
{
    // The palette configuration dialog is not built yet: nothing changes.
    return false;
}

void TMainEditHost::RebuildInsertMenus()
{
    m_form.RebuildInsertMenus();
    // The object palette is not built yet: there is none to refill.
}

void TMainEditHost::UpdateGroupFrame()
{
    m_form.UpdateGroupFrame();
}

void TMainEditHost::RefreshObjectsTreePositions()
{
    m_form.RefreshObjectsTreePositions();
}

QSize TMainEditHost::ScrollClientSize() const
{
    QScrollArea *box = m_form.ScrollBox();
    return box ? box->viewport()->size() : QSize();
}

void TMainEditHost::ShowStatusInfo(const QString &text)
{
    // Panel 2's own call arrives with the status bar's issue; the status text until then.
    m_form.ShowStatusText(text);
}

void TMainEditHost::RefocusAfterDialog()
{
    // Without a window manager nothing gives the keys back to the designer.
    m_form.activateWindow();
    // An inactive designer gets no focus, so the keys stay with the activated window.
    if (m_form.FormDesigner().isActive())
        m_form.FormDesigner().surface()->setFocus();
}

// The choices come back through the two references. Focus is restored whether the dialog was
// accepted or not.
bool TMainEditHost::ShowAlignmentDialog(int &horizontal, int &vertical)
{
    const bool ok = edit::ShowAlignmentDialog(&m_form.m_registry, &m_form, horizontal, vertical);
    RefocusAfterDialog();
    return ok;
}

// Shift and Station have their own dialogs; any other value asks for the group number. The answer
// is kept until the focus is back.
int TMainEditHost::AskPasspNumber(edit::TPasspNumberAsk ask)
{
    const int answer = ask == edit::TPasspNumberAsk::Shift     ? edit::AskPasspIDShift(&m_form)
                       : ask == edit::TPasspNumberAsk::Station ? edit::AskStationIDChange(&m_form)
                                                               : edit::AskGroupIDChange(&m_form);
    RefocusAfterDialog();
    return answer;
}

// Returns a copy of the first chosen head, so the caller does not depend on the host's list. No
// host, no list and an empty list all give nullopt.
std::optional<TPasspHead> TMainEditHost::SelectPassp(const TPasspHead *current)
{
    T_SXControl *host = HostControl();
    if (!host)
        return std::nullopt;
    // Any value type, one passport.
    const TPasspHeadPtrList *chosen = host->SelectPassp(0, current, false, 1);
    if (!chosen || chosen->Count() == 0)
        return std::nullopt;
    return *chosen->GetItem(0);
}

// Without a host control the answer is 0.
std::uint8_t TMainEditHost::PasspValueType(const TPasspHead &head)
{
    T_SXControl *host = HostControl();
    return host ? host->GetPasspValueType(head) : 0;
}

} // namespace scopix
