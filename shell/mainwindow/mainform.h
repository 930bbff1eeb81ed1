#pragma once

// The main window: the scroll box of the current mnemo and the life of the
// open project (start timer, opening, closing, switching, closing the window).

#include "actiontable.h"
#include "designer.h"
#include "mnemo.h"
#include "openproject.h"
#include "projectfile.h"
#include "projectoptions.h"
#include "projecttreeform.h"
#include "projecttreemodel.h"
#include "subsystems.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class ISXDockSite;
class QAction;
class QScrollArea;

namespace scopix {

class Registry;
class TMainFormExtensions;
class TMainFrame;
class TMnemoNavigation;
class TBottomDockSite;
class TStatusPanels;
struct TFrameParts;
class TZoomActions;

// Process-wide shell state, main thread only. The open project's file, names
// and mode are the project object's (OpenProject()).
struct TShellState
{
    bool FirstStart = false;
    bool AppStarted = false;
    bool RebootOnExit = false;
};
TShellState &ShellState();

class TMainEditHost;
class TInsertActions;
namespace edit {
class TGroupFrame;
}

class TMainForm : public QMainWindow,
                  public TMnemoShell,
                  public TProjectTreeHost,
                  public TProjectTreeShell
{
    Q_OBJECT
    friend class TMainEditHost;

public:
    TMainForm(Registry &registry, TProjectSubsystems &subsystems,
              TMnemoObjectFactory *factory = nullptr, QWidget *parent = nullptr);
    ~TMainForm() override;

    // The window has a tree window of its own; tests may hand it another.
    void SetTreeForm(TProjectTreeForm *form);
    TProjectTreeForm *TreeForm() const { return m_treeForm; }
    TMnemoNavigation &Navigation() const { return *m_nav; }
    TZoomActions &Zoom() const { return *m_zoom; }
    TProjectTreeModel &Tree() { return m_tree; }
    TMnemoList &Mnemos() { return *m_mnemos; }
    TMnemo *CurrentMnemo() const { return scopix::OpenProject().Current; }
    const TTreeNode *CurrentTreeNode() const;
    // Every status text shown, in order (diagnostics and tests).
    const QStringList &StatusLog() const { return m_statusLog; }
    QString StatusText() const;
    bool Opening() const { return m_opening; }
    bool ProjectOpen() const { return m_projectOpen; }
    RecentProjects &Recent() { return m_recent; }
    QAction *DefaultProjectAction() const { return m_defaultProject; }
    QAction *AdjustModeAction() const { return m_adjustMode; }
    QAction *ProjectTreeAction() const { return m_projectTreeAction; }
    // The one list of the window's actions, by name.
    TActionTable &Actions() { return *m_actions; }
    Designer &FormDesigner() { return m_designer; }
    QMenu *AdjustPopupMenu() const { return m_adjustPopup; }
    // The pop-up menu's own paste item: it pastes at the pop-up point.
    QAction *PasteMenuItem() const { return m_pasteMenuItem; }
    // The classes' insert actions and the two insert menus built from them.
    TInsertActions &InsertActions() const { return *m_insertActions; }
    // Both insert menus from the working class list (the object palette's
    // refill belongs to the palette).
    void RebuildInsertMenus();
    // What the edit commands work through.
    TMainEditHost &EditHost() { return *m_editHost; }
    // The extension packages' menu ("&Расширения") and its settings
    // sub-menu; what lies under them belongs to the packages.
    QMenu *PlugInsItem() const { return m_plugInsItem; }
    QMenu *AdjustPlugInsItem() const { return m_adjustPlugInsItem; }
    // Asks the alarm provider for all alarms every 60 s.
    QTimer &AlarmTimer() { return m_alarmTimer; }
    TMainFormExtensions &Extensions() const { return *m_extensions; }
    // Tool bars, placement, full screen, the docked tree's panel.
    TMainFrame &Frame() const { return *m_frame; }

    // Project life.
    bool OpenProject(const QString &file);
    bool CloseProject(bool askToSave);
    void OpenProjectFile(const QString &file);
    void ProjectOpened();
    void LoadAutoLoadMnemos();
    void ShowStartMnemo();
    void StartTimerTimer();
    void UpdateCaption();

    // Run and adjust modes.
    void AdjustModeActionExecute();
    // The image of the hot image list in status panel 0 (2 busy, 3 run, 5 error, 6 adjust).
    void SetModeGlyph(int imageIndex);
    int ModeGlyphIndex() const { return m_modeGlyphIndex; }
    void ApplyHotKeys(bool adjust);
    // Menus, main-menu buttons, tool bars and mode-bound actions for the mode.
    void ApplyFrameRules();
    void FormActivate();

    // The designer's handlers.
    void DesignerChangeSelection();
    void DesignerModified();
    void DesignerKeyDown(int &key, Qt::KeyboardModifiers modifiers);
    QString DesignerControlHint(QWidget *control) const;
    void DesignerDblClick(const QPoint &rootPoint);
    void AdjustPopupMenuPopup();
    void SaveActionExecute();
    void MnemPropActionExecute();
    // Whether the next DesignerModified records a MoveResize step; a command
    // that recorded its own step clears it before calling the handler.
    bool RecordMoveUndo = true;
    // The object under the mouse when the pop-up opened over several selected
    // ones; none after a selection change or a double click.
    TMnemoItem *ObjectUnderCursor() const;
    // The command selection: selected controls other than the mnemo.
    QList<QWidget *> SelectedObjects() const;

    // Actions.
    void ActionDefaultProjectExecute();
    void ActionCreatePrjExecute();
    void ActionOpenPrjExecute();
    // Toggles ProjectTreeVisible and shows or hides the tree window.
    void ProjectTreeActionExecute();
    // The tree action's hint from ProjectTreeVisible, its check from the window.
    void UpdateProjectTreeAction();
    // Runs an action of the main list, unless a project is being opened.
    bool RunAction(const std::function<void()> &handler);
    // The new-project and open dialogs; tests replace them.
    std::function<QString()> chooseNewProjectFile;
    std::function<QString()> chooseProjectFile;
    // The program's main window: closing it ends the message loop.
    bool endsProgramOnClose = false;

    // Application-wide handlers.
    void HandleUncaughtException(const QString &message);
    void HandleInstanceMessage(int wParam, int lParam, quint32 time);

    // TMnemoShell: every call answered here.
    TMnemoProjectOptions Options() const override;
    bool AdjustMode() const override { return scopix::OpenProject().AdjustMode; }
    bool IsCurrent(const TMnemo *mnemo) const override
    {
        return mnemo == scopix::OpenProject().Current;
    }
    QScrollArea *ScrollBox() const override { return m_scrollBox; }
    void ShowStatus(const QString &text) override { ShowStatusText(text); }
    void ShowModeGlyph(ModeGlyph glyph) override;
    void BeginBusy() override;
    void EndBusy() override;
    void ShowScaleLabel(const QString &text) override;
    void SetZoomMenu(bool on) override;
    void SetPanning(bool on) override;
    void SetDesignerMnemo(TMnemo *mnemo) override;
    void SetDesignerGrid(bool snap, int stepX, int stepY) override;
    void ResizeDesignPanel(const QSize &size) override;
    void ShowDesignPanel(bool visible) override;
    void ClearSelection() override;
    void Select(QWidget *control) override;
    void UpdateGroupFrame() override;
    void RefreshObjectsTree() override;
    bool ShowNewObjectEditWindow(IMOAdjust *adjust, const QPoint &screen) override;
    void ClosePasspInfoWindow() override;
    void ShowLoadErrors(const TMnemo &mnemo, const QStringList &errors) override;
    void MnemoListChanged() override;
    QDomElement MnemosSettingsNode() override;
    TGetAlarmFunc AlarmRoutine() const override;
    TDateTime PlaybackTime() const override;

    // The meaning of the mode glyph in status panel 0.
    QString ModeGlyphText() const;
    // Status panel 2: the count of selected objects.
    QString SelectionCountText() const;

    void ShowStatusText(const QString &text);
    // Status panel 2: " " + text.
    void ShowStatusInfo(const QString &text) override;

    // The frame: status panels, dock sites, one-second timer, transparency.
    TStatusPanels &StatusPanels() const;
    TBottomDockSite &BottomDock() const;
    ISXDockSite &TopDock() const;
    TFrameParts &FrameParts() const;
    void ArrangeBottomDock();
    void OneSecondTimerTimer();
    // The status bar, and the date and time panel in its place while hidden.
    void SetStatusBarVisible(bool visible);
    void ApplyTransparency(bool alphaBlend, std::uint8_t value);

    // TProjectTreeShell: every call answered here.
    bool CheckRight(const QString &right) override;
    bool SaveCurrentMnemo() override;
    bool PasspWriteInProgress() override;
    QScrollArea *MnemoScrollBox() override { return m_scrollBox; }
    void CurrentMnemoChanged() override;
    void FillObjectsTree(TMnemo *mnemo) override;
    void EnableHistoryActions(bool back, bool forward) override;
    void NotifyExtensions(int code) override;
    QString StatusPanelText() override { return StatusText(); }
    void SetStatusPanelText(const QString &text) override { ShowStatusText(text); }
    bool OpenInPopUpWindow(const TMnemo &mnemo) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // TProjectTreeHost
    void MnemoListCleared() override;
    void MnemoAdded(const TMnemoListEntry &entry) override;
    QUuid CurrentMnemoID() const override;
    void CurrentMnemoLeftTree() override;
    void HistoryReset() override;
    void UpdateEntry(TMnemoListEntry &entry) override;

    bool FormCloseQuery();
    void FormClose();
    // The save question for a modified current mnemo; false: stay.
    bool AskSaveCurrentMnemo();
    // "Мнемосхема изменена": Yes, No or Cancel.
    QMessageBox::StandardButton AskSaveMnemo(const TMnemo &mnemo);
    void SetChosenBack();
    // Closes the open project (asking to save) and opens file in its place.
    void SwitchToProject(const QString &file);
    void RebuildTree();
    QString MnemoListFile() const;
    void ApplyOptionsToWindow();
    // The navigation and zoom commands, registered in the action table.
    void RegisterNavigationActions();
    void CreateActions();
    void CreateFrame();
    void SetUpBottomDock();
    // The windows of the floating tool bars, for the transparency.
    QList<QWidget *> FloatingToolBarWindows() const;
    // Raises and activates the main window, its floating tool bars above it.
    void BringToFront();
    void CreateDesigner();
    // PasteAction and the pop-up's paste item: enabled with object text to paste.
    void PasteActionUpdate();
    void CreateGroupFrame();
    // Seams of commands and windows built elsewhere; each says so in its body.
    void StopAutoChangeTimer();
    void StartAutoChangeTimer();
    void ClosePopUpMnemos();
    void FillObjectsTree();
    void MarkObjectsTreeSelection();
    void RefreshObjectsTreePositions();
    bool GroupFrameDragging() const;
    void CancelGroupFrameDrag();
    void ResizeGroupFrame(int dx, int dy);
    void ShowObjectPropertyDialog(TMnemoItem &item, const QPoint &screen);
    void ShowMnemoProperties();
    void PasspConfigActionExecute();
    // Shown with more than one entry; the settings sub-menu last.
    void LayoutPlugInsMenu();

    Registry &m_registry;
    TProjectSubsystems &m_subs;
    TMnemoObjectFactory *m_factory;
    std::unique_ptr<TMnemoList> m_mnemos;
    // The open project's; the window is the tree's host while it lives.
    TProjectTreeModel &m_tree = scopix::OpenProject().Tree;
    QPointer<TProjectTreeForm> m_treeForm;
    TMnemoNavigation *m_nav = nullptr;
    TZoomActions *m_zoom = nullptr;
    TViewSettings &m_viewSettings = scopix::OpenProject().ViewSettings;
    RecentProjects m_recent;
    QScrollArea *m_scrollBox;
    QWidget *m_mnemoHost;
    std::unique_ptr<TFrameParts> m_frameParts;
    QStringList m_statusLog;
    QTimer m_startTimer;
    QTimer m_alarmTimer;
    QMenu *m_plugInsItem = nullptr;
    QMenu *m_adjustPlugInsItem = nullptr;
    std::unique_ptr<TMainFormExtensions> m_extensions;
    TMainFrame *m_frame = nullptr;
    QAction *m_openPrj, *m_createPrj, *m_defaultProject, *m_adjustMode, *m_projectTreeAction,
        *m_exit;
    TActionTable *m_actions;
    Designer m_designer;
    QMenu *m_adjustPopup;
    QAction *m_pasteMenuItem = nullptr;
    std::unique_ptr<TInsertActions> m_insertActions;
    QPointer<QWidget> m_objectUnderCursor;
    std::unique_ptr<TMainEditHost> m_editHost;
    QPointer<edit::TGroupFrame> m_groupFrame; // owned by the scroll box's viewport
    int m_modeGlyphIndex = -1;
    bool m_inSelectionChange = false;
    bool m_opening = false;
    bool m_projectOpen = false;
    bool m_closing = false;
    quint32 m_lastInstanceMessageTime = 0;
};

} // namespace scopix
