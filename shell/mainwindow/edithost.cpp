#include "edithost.h"

#include "mainform.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

namespace scopix {

TMainEditHost::TMainEditHost(TMainForm &form)
    : m_form(form), m_clipboard(std::make_unique<edit::TSystemClipboard>())
{
    m_selection = std::make_unique<edit::TDesignerEditSelection>(
        form.FormDesigner().selection(), [this](const QWidget *w) {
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

} // namespace scopix
