#pragma once

// The main window's navigation commands: previous and next mnemo in the order
// of the shown tree, back and forward through the history, the timed
// automatic change, the start mnemo and the focus switch to the project tree.
// Each one only chooses the node; the tree's show action shows it.

#include "actionfactory.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QAction;

namespace scopix {

class TMainForm;
struct TTreeNode;

// Nearest mnemo nodes before and after the current node in the shown tree
// (root first); the root is never taken, branches are skipped.
struct TPrevNextNodes
{
    TTreeNode *Prev = nullptr;
    TTreeNode *Next = nullptr;
};
TPrevNextNodes PrevNextMnemoNodes(const QList<TTreeNode *> &shown, const TTreeNode *current);
// The first mnemo node from index 1; nullptr when there is none.
TTreeNode *FirstMnemoNode(const QList<TTreeNode *> &shown);

class TMnemoNavigation : public QObject
{
    Q_OBJECT
public:
    TMnemoNavigation(TMainForm &form, const TActionFactory &make);

    QAction *PrevMnemoAction() const { return m_prev; }
    QAction *NextMnemoAction() const { return m_next; }
    QAction *BackMnemoAction() const { return m_back; }
    QAction *ForwardMnemoAction() const { return m_forward; }
    QAction *TabAction() const { return m_tab; }
    QTimer &AutoMnemoChangeTimer() { return m_autoChange; }

    void PrevNextMnemoActionUpdate();
    void PrevNextMnemoActionExecute(QAction *sender);
    void BackMnemoActionExecute();
    void ForwardMnemoActionExecute();
    // The hint while the pointer rests on the action; empty: none is shown.
    QString BackMnemoActionHint() const;
    QString ForwardMnemoActionHint() const;
    void AutoMnemoChangeTimerTimer();
    // Interval from the settings; runs while AutoMnemoChange is on in run mode.
    void StartAutoMnemoChange();
    void StopAutoMnemoChange() { m_autoChange.stop(); }
    void ShowStartMnemo();
    void TabActionExecute();
    // Backspace goes to the filter text while the filter box has the focus.
    void FocusChanged(QWidget *now);

private:
    // Selects the node and runs the tree's show action.
    void show(TTreeNode *node);
    void showEntry(const QUuid &id);

    TMainForm &m_form;
    QAction *m_prev, *m_next, *m_back, *m_forward, *m_tab;
    TTreeNode *m_prevNode = nullptr;
    TTreeNode *m_nextNode = nullptr;
    QTimer m_autoChange;
};

} // namespace scopix
