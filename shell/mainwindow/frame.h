#pragma once

// The frame of the main window around the mnemo view: the five tool bars of
// the top tool-bar area (the control bar) with their floating windows and
// placement, BkPanel holding the scroll box and the right panel of the docked
// project tree, the visibility commands, full screen and the saved window
// placement.

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QScrollArea;
class QToolBar;
class QWidget;

namespace scopix {

class Registry;
class TMainForm;
class TQZToolDockForm;
class TToolBarButtons;
class TToolBarDocking;

class TMainFrame : public QObject
{
    Q_OBJECT
public:
    // Makes BkPanel the window's centre around the scroll box, the five tool
    // bars (hidden) and restores the window placement.
    TMainFrame(TMainForm &form, Registry &registry, QScrollArea *scrollBox);
    ~TMainFrame() override;

    // The visibility, full-screen and playback commands and the tool-bar
    // buttons; after the window's other actions are registered.
    void CreateActions();

    QWidget *BkPanel() const { return m_bkPanel; }
    QWidget *RightPanel() const { return m_rightPanel; }
    TToolBarDocking &Docking() const { return *m_docking; }
    QToolBar *ToolBar(const QString &name) const;
    // The floating windows of the tool bars (they take the program's transparency).
    QList<TQZToolDockForm *> FloatingToolBarForms() const;

    // The tool bars, the status bar, their actions and full screen as the
    // project's options say; when a project opens.
    void ApplyProjectOptions();
    // Each show of the window; the first one reads the tool-bar placement.
    void FormShow();
    // At close: the window placement (none in full screen), then the tool bars'.
    void FormClose();

    // One of the visibility actions but the project tree's: the option (or
    // the status bar) toggled, the part shown or hidden, the hint.
    void VisibilityActionExecute(const QString &name);
    // Check mark and hint from the state.
    void UpdateVisibilityAction(const QString &name);

    void ChangeScreenModeActionExecute();
    bool FullScreen() const;

    // The project tree into the right panel, or floating again.
    void DockProjectTree(bool docked);
    // The docked tree's width: DockProjectTreeWidth while shown, else 0.
    void ShowRightPanel(bool treeShown);

private:
    void showBarsByOptions();
    void setFullScreen(bool on, bool savePlacement);
    void updateScreenModeAction();
    void mirrorMainMenu();
    void createPlaybackToolBar();
    bool eventFilter(QObject *watched, QEvent *event) override;

    TMainForm &m_form;
    Registry &m_registry;
    QWidget *m_bkPanel;
    QWidget *m_rightPanel;
    TToolBarDocking *m_docking;
    TToolBarButtons *m_buttons = nullptr;
    QAction *m_screenMode = nullptr;
    bool m_placementRead = false;
};

} // namespace scopix
