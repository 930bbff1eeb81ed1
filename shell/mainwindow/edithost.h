/*
 * Implements the edit commands' host interface on top of a TMainForm. The object keeps a reference
 * to the form and owns two helpers, the designer's selection and the system clipboard, which it
 * lends out by reference. Both references end with the host.
 */
#pragma once

// The main window as the edit commands' host: its designer, scroll box,
// status bar and the working class list.

#include "editcommands.h"

#include <memory>

namespace scopix {

// A forward declaration is enough here, since the header only passes and stores references to the
// form.
class TMainForm;

class TMainEditHost : public edit::TEditHost
{
public:
    explicit TMainEditHost(TMainForm &form);
    ~TMainEditHost() override;

    TMnemo *CurrentMnemo() const override;
    bool AdjustMode() const override;
    edit::TEditSelection &Selection() override { return *m_selection; }
    std::optional<TMnemoClassInfo> ClassInfo(const QUuid &classID) const override;
    QString ClassPackageFileOf(const QWidget *control) const override;
    void DesignerOff() override;
    void DesignerOn(TMnemo &mnemo) override;
    void TakeSelectedBounds() override;
    void DesignerChangeSelection() override;
    void RefreshObjectsTree() override;
    QSize ScrollBoxSize() const override;
    QPoint ScrollPosition() const override;
    void SetScrollPosition(const QPoint &position) override;
    QPoint PopupPoint() const override;
    void ShowStatusNow(const QString &text) override;
    void BeginBusy() override;
    void EndBusy() override;
    void AfterObjectDialog() override;
    bool ConfigurePalette() override;
    void RebuildInsertMenus() override;
    void UpdateGroupFrame() override;
    void RefreshObjectsTreePositions() override;
    QSize ScrollClientSize() const override;
    void ShowStatusInfo(const QString &text) override;
    bool ShowAlignmentDialog(int &horizontal, int &vertical) override;
    int AskPasspNumber(edit::TPasspNumberAsk ask) override;
    std::optional<TPasspHead> SelectPassp(const TPasspHead *current) override;
    std::uint8_t PasspValueType(const TPasspHead &head) override;

    // Gives the clipboard out as its base type; ownership stays with the host.
    edit::TTextClipboard &Clipboard() { return *m_clipboard; }

private:
    void RefocusAfterDialog();

    // A reference, so the form must outlive this host.
    TMainForm &m_form;
    // Selection() dereferences this without a check, so it must be set before the first call and
    // stay set.
    std::unique_ptr<edit::TDesignerEditSelection> m_selection;
    std::unique_ptr<edit::TSystemClipboard> m_clipboard;
};

} // namespace scopix
