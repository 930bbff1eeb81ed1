#pragma once

// The main window: the scroll box of the current mnemo and the life of the
// open project (start timer, opening, closing, switching, closing the window).

#include "mnemo.h"
#include "projectfile.h"
#include "projectoptions.h"
#include "projecttreemodel.h"
#include "subsystems.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QScrollArea;

namespace scopix {

class Registry;
class TProjectTreeForm;

// Process-wide shell state, main thread only.
struct TShellState
{
    QString ProjectFileName;
    QString ProjectName;
    QString PassportFolder;
    bool FirstStart = false;
    bool AppStarted = false;
    bool RebootOnExit = false;
    bool AdjustMode = false;
    QString UserName;
};
TShellState &ShellState();

// An action's hint as "short|long": the short part is the tool tip, the long
// one the status-bar text.
void SetHint(QAction *action, const QString &hint);
QString Hint(const QAction *action);

class TMainForm : public QMainWindow, public TMnemoShell, public TProjectTreeHost
{
    Q_OBJECT
public:
    TMainForm(Registry &registry, TProjectSubsystems &subsystems,
              TMnemoObjectFactory *factory = nullptr, QWidget *parent = nullptr);
    ~TMainForm() override;

    void SetTreeForm(TProjectTreeForm *form);
    TProjectTreeModel &Tree() { return m_tree; }
    TMnemoList &Mnemos() { return *m_mnemos; }
    TMnemo *CurrentMnemo() const { return m_current; }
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

    // Project life.
    bool OpenProject(const QString &file);
    bool CloseProject(bool askToSave);
    void OpenProjectFile(const QString &file);
    void ProjectOpened();
    void LoadAutoLoadMnemos();
    void ShowStartMnemo();
    // The tree's show action for one node; false when nothing was shown.
    bool ShowMnemoNode(TTreeNode *node);
    void StartTimerTimer();
    void UpdateCaption();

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

    // TMnemoShell
    TMnemoProjectOptions Options() const override;
    bool AdjustMode() const override { return ShellState().AdjustMode; }
    bool IsCurrent(const TMnemo *mnemo) const override { return mnemo == m_current; }
    QScrollArea *ScrollBox() const override { return m_scrollBox; }
    void ShowStatus(const QString &text) override { ShowStatusText(text); }
    void ClosePasspInfoWindow() override;
    QDomElement MnemosSettingsNode() override;

    void ShowStatusText(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // TProjectTreeHost
    void MnemoListCleared() override;
    void MnemoAdded(const TMnemoListEntry &entry) override;
    QUuid CurrentMnemoID() const override;
    void CurrentMnemoLeftTree() override;
    void UpdateEntry(TMnemoListEntry &entry) override;

    bool FormCloseQuery();
    void FormClose();
    // The save question for a modified current mnemo; false: stay.
    bool AskSaveCurrentMnemo();
    void SetChosenBack();
    // Closes the open project (asking to save) and opens file in its place.
    void SwitchToProject(const QString &file);
    void RebuildTree();
    QString MnemoListFile() const;
    void ApplyOptionsToWindow();

    Registry &m_registry;
    TProjectSubsystems &m_subs;
    TMnemoObjectFactory *m_factory;
    std::unique_ptr<TMnemoList> m_mnemos;
    TProjectTreeModel m_tree;
    QPointer<TProjectTreeForm> m_treeForm;
    TViewSettings m_viewSettings;
    RecentProjects m_recent;
    TMnemo *m_current = nullptr;
    QScrollArea *m_scrollBox;
    QWidget *m_mnemoHost;
    QLabel *m_statusLabel;
    QStringList m_statusLog;
    QTimer m_startTimer;
    QAction *m_openPrj, *m_createPrj, *m_defaultProject, *m_adjustMode, *m_projectTreeAction,
        *m_exit;
    bool m_opening = false;
    bool m_projectOpen = false;
    bool m_closing = false;
    quint32 m_lastInstanceMessageTime = 0;
};

} // namespace scopix
