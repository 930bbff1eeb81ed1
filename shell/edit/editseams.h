#pragma once

// What the edit commands need of the main window and its designer: the
// current mnemo, the ordered selection of object controls, the designer's
// follow-ups, the scroll box and the class list. The main window implements
// every call; tests derive from TNullEditHost.

#include "designerselection.h"
#include "mnemo.h"
#include "passprecords.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace scopix::edit {

// The designer's selection: object controls in the order they were selected.
class TEditSelection
{
public:
    virtual ~TEditSelection() = default;
    virtual QList<QWidget *> Controls() const = 0;
    // Brackets nest; the outermost close reports one change.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Clear() = 0;
    virtual void Select(QWidget *control) = 0;
    virtual void Deselect(QWidget *control) = 0;
    // Every object control of the designed mnemo.
    virtual void SelectAll() = 0;
};

// The number dialogs of passport re-binding.
enum class TPasspNumberAsk {
    Shift,   // the number shift: its value, 0 when cancelled
    Station, // the new station: 0..255, -1 when cancelled
    Group,   // the new group: 0..255, -1 when cancelled
};

class TEditHost
{
public:
    virtual ~TEditHost() = default;

    virtual TMnemo *CurrentMnemo() const = 0;
    virtual bool AdjustMode() const = 0;
    virtual TEditSelection &Selection() = 0;

    // The registered class with this ID; nullopt when there is none.
    virtual std::optional<TMnemoClassInfo> ClassInfo(const QUuid &classID) const = 0;
    // The package file of the registered class of a control; empty when unregistered.
    virtual QString ClassPackageFileOf(const QWidget *control) const = 0;

    // Hides the designed mnemo and switches the designer off; on again shows
    // the mnemo in the design panel.
    virtual void DesignerOff() = 0;
    virtual void DesignerOn(TMnemo &mnemo) = 0;
    // The selected objects' unscaled bounds taken from their pixel bounds,
    // recording no move step (RecordMoveUndo off, then DesignerModified).
    virtual void TakeSelectedBounds() = 0;
    // The designer's selection rules.
    virtual void DesignerChangeSelection() = 0;
    virtual void RefreshObjectsTree() = 0;

    // The scroll box around the current mnemo: outer size and scroll positions.
    virtual QSize ScrollBoxSize() const = 0;
    virtual QPoint ScrollPosition() const = 0;
    virtual void SetScrollPosition(const QPoint &position) = 0;
    // Where the designer's pop-up menu was opened, in screen coordinates.
    virtual QPoint PopupPoint() const = 0;

    // Status bar panel 1, painted at once.
    virtual void ShowStatusNow(const QString &text) = 0;
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
    // After an object's dialog: window updates locked, the main window's
    // activation handling run, updates unlocked.
    virtual void AfterObjectDialog() = 0;

    // The palette configuration dialog; true when the classes changed.
    virtual bool ConfigurePalette() = 0;
    // Both insert menus rebuilt and the object palette refilled from the class list.
    virtual void RebuildInsertMenus() = 0;

    // The group frame recomputed from the selection and its handles placed.
    virtual void UpdateGroupFrame() = 0;
    // The objects tree's position editors show the selection's bounds again.
    virtual void RefreshObjectsTreePositions() = 0;
    // The scroll box's client area (without its scroll bars).
    virtual QSize ScrollClientSize() const = 0;
    // Status bar panel 2.
    virtual void ShowStatusInfo(const QString &text) = 0;
    // The alignment dialog: false when cancelled; else the horizontal and
    // vertical modes (0..4, not both 0).
    virtual bool ShowAlignmentDialog(int &horizontal, int &vertical) = 0;
    virtual int AskPasspNumber(TPasspNumberAsk ask) = 0;
    // One passport of any value type, current preselected; nullopt when cancelled.
    virtual std::optional<TPasspHead> SelectPassp(const TPasspHead *current) = 0;
    // 1 analog, 2 discrete, as the passport store gives it for head.
    virtual std::uint8_t PasspValueType(const TPasspHead &head) = 0;
};

class TNullEditSelection : public TEditSelection
{
public:
    QList<QWidget *> Controls() const override { return {}; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Clear() override {}
    void Select(QWidget *) override {}
    void Deselect(QWidget *) override {}
    void SelectAll() override {}
};

// Harmless answers for tests, which override what they look at.
class TNullEditHost : public TEditHost
{
public:
    TMnemo *CurrentMnemo() const override { return nullptr; }
    bool AdjustMode() const override { return false; }
    TEditSelection &Selection() override { return m_selection; }
    std::optional<TMnemoClassInfo> ClassInfo(const QUuid &) const override { return {}; }
    QString ClassPackageFileOf(const QWidget *) const override { return {}; }
    void DesignerOff() override {}
    void DesignerOn(TMnemo &) override {}
    void TakeSelectedBounds() override {}
    void DesignerChangeSelection() override {}
    void RefreshObjectsTree() override {}
    QSize ScrollBoxSize() const override { return {}; }
    QPoint ScrollPosition() const override { return {}; }
    void SetScrollPosition(const QPoint &) override {}
    QPoint PopupPoint() const override { return {}; }
    void ShowStatusNow(const QString &) override {}
    void BeginBusy() override {}
    void EndBusy() override {}
    void AfterObjectDialog() override {}
    bool ConfigurePalette() override { return false; }
    void RebuildInsertMenus() override {}
    void UpdateGroupFrame() override {}
    void RefreshObjectsTreePositions() override {}
    QSize ScrollClientSize() const override { return {}; }
    void ShowStatusInfo(const QString &) override {}
    bool ShowAlignmentDialog(int &, int &) override { return false; }
    int AskPasspNumber(TPasspNumberAsk ask) override
    {
        return ask == TPasspNumberAsk::Shift ? 0 : -1;
    }
    std::optional<TPasspHead> SelectPassp(const TPasspHead *) override { return {}; }
    std::uint8_t PasspValueType(const TPasspHead &) override { return 0; }

private:
    TNullEditSelection m_selection;
};

// The designer's own selection, less what is no object (the mnemo itself).
class TDesignerEditSelection : public TEditSelection
{
public:
    using IsObject = std::function<bool(const QWidget *)>;
    TDesignerEditSelection(DesignerSelection &selection, IsObject isObject)
        : m_selection(selection), m_isObject(std::move(isObject))
    {
    }
    QList<QWidget *> Controls() const override
    {
        QList<QWidget *> out;
        for (QWidget *w : m_selection.items())
            if (m_isObject(w))
                out << w;
        return out;
    }
    void BeginUpdate() override { m_selection.beginUpdate(); }
    void EndUpdate() override { m_selection.endUpdate(); }
    void Clear() override { m_selection.clear(); }
    void Select(QWidget *control) override { m_selection.add(control); }
    void Deselect(QWidget *control) override
    {
        const int i = m_selection.indexOf(control);
        if (i >= 0)
            m_selection.removeAt(i);
    }
    void SelectAll() override { m_selection.selectAll(); }

private:
    DesignerSelection &m_selection;
    IsObject m_isObject;
};

// The commands' common preconditions.
inline TMnemo *AdjustedMnemo(const TEditHost &host)
{
    return host.AdjustMode() ? host.CurrentMnemo() : nullptr;
}

} // namespace scopix::edit
