/*
 * Moves between mnemos by turning each command into a tree node or a history entry and handing it
 * to the project tree form. Previous, next, the timed change and the start mnemo work on the shown
 * nodes in their list order and go through show(); back and forward take an ID from the tree's
 * history and go through showEntry(). The constructor makes the actions and ties them, the timer
 * and the application's focus changes to the methods here. The neighbour nodes are kept as bare
 * pointers, so they are worked out again before each use.
 */
#include "navigation.h"

#include "mainform.h"
#include "projecttreeform.h"
#include "settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>

namespace scopix {

// Scans outward from the current node and stops at the first mnemo on either side. With root, A,
// branch, B shown and the branch current (index 2), Prev is A and Next is B; with the root
// current, Prev stays null and Next is A. A null current node, or one absent from the list, gives
// two nulls.
TPrevNextNodes PrevNextMnemoNodes(const QList<TTreeNode *> &shown, const TTreeNode *current)
{
    TPrevNextNodes r;
    const qsizetype i = current ? shown.indexOf(current) : -1;
    if (i < 0)
        return r;
    for (qsizetype j = i - 1; j >= 1 && !r.Prev; --j)
        if (shown.at(j)->IsMnemo())
            r.Prev = shown.at(j);
    for (qsizetype j = i + 1; j < shown.size() && !r.Next; ++j)
        if (shown.at(j)->IsMnemo())
            r.Next = shown.at(j);
    return r;
}

TTreeNode *FirstMnemoNode(const QList<TTreeNode *> &shown)
{
    for (qsizetype j = 1; j < shown.size(); ++j)
        if (shown.at(j)->IsMnemo())
            return shown.at(j);
    return nullptr;
}

TMnemoNavigation::TMnemoNavigation(TMainForm &form, const TActionFactory &make)
    : QObject(&form), m_form(form)
{
    // All four start disabled: the show action and the tree enable them.
    const auto action = [&](const char *name, const QString &caption, QList<QKeySequence> keys,
                            std::function<void()> execute) {
        return make({QString::fromLatin1(name), caption, keys, false}, std::move(execute), {});
    };
    m_prev = action("PrevMnemoAction", QStringLiteral("Предыдущая мнемосхема"), {Qt::Key_PageUp},
                    [this] { PrevNextMnemoActionExecute(m_prev); });
    m_next = action("NextMnemoAction", QStringLiteral("Следующая мнемосхема"), {Qt::Key_PageDown},
                    [this] { PrevNextMnemoActionExecute(m_next); });
    m_back = action("BackMnemoAction", QStringLiteral("Назад"),
                    {Qt::Key_Backspace, QKeySequence(Qt::ALT | Qt::Key_Left)},
                    [this] { BackMnemoActionExecute(); });
    m_forward =
        action("ForwardMnemoAction", QStringLiteral("Вперёд"),
               {QKeySequence(Qt::ALT | Qt::Key_Right)}, [this] { ForwardMnemoActionExecute(); });
    // The tree window's tab widget takes Ctrl+Tab itself: the whole program listens.
    m_tab = make({QStringLiteral("TabAction"), QString(), {QKeySequence(Qt::CTRL | Qt::Key_Tab)}},
                 [this] { TabActionExecute(); }, {});
    m_tab->setShortcutContext(Qt::ApplicationShortcut);
    // The hints name the neighbouring entry when the pointer rests on them.
    connect(m_back, &QAction::hovered, this, [this] {
        const QString h = BackMnemoActionHint();
        m_back->setToolTip(h.isEmpty() ? m_back->text() : h);
    });
    connect(m_forward, &QAction::hovered, this, [this] {
        const QString h = ForwardMnemoActionHint();
        m_forward->setToolTip(h.isEmpty() ? m_forward->text() : h);
    });
    m_autoChange.setSingleShot(false);
    connect(&m_autoChange, &QTimer::timeout, this,
            [this] { m_form.RunAction([this] { AutoMnemoChangeTimerTimer(); }); });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { FocusChanged(now); });
}

void TMnemoNavigation::FocusChanged(QWidget *now)
{
    // A null widget, as when the program loses focus, counts as outside the filter and gives
    // Backspace back to the action. Focus may also sit on a child of the box, hence the ancestor
    // test.
    const TProjectTreeForm *tree = m_form.TreeForm();
    const bool inFilter =
        tree && now && (now == tree->FilterBox() || tree->FilterBox()->isAncestorOf(now));
    if (inFilter)
        m_back->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Left)});
    else
        m_back->setShortcuts({Qt::Key_Backspace, QKeySequence(Qt::ALT | Qt::Key_Left)});
}

void TMnemoNavigation::PrevNextMnemoActionUpdate()
{
    const TPrevNextNodes r =
        PrevNextMnemoNodes(m_form.Tree().ShownNodes(), m_form.CurrentTreeNode());
    m_prevNode = r.Prev;
    m_nextNode = r.Next;
    m_prev->setEnabled(m_prevNode != nullptr);
    m_next->setEnabled(m_nextNode != nullptr);
}

void TMnemoNavigation::show(TTreeNode *node)
{
    TProjectTreeForm *tree = m_form.TreeForm();
    if (!node || !tree)
        return;
    // The show action takes no node, so the selection has to be made first.
    tree->Select(node);
    tree->ShowMnemoAction();
}

void TMnemoNavigation::PrevNextMnemoActionExecute(QAction *sender)
{
    // The tree or the current node may have changed since the last update; without this the kept
    // pointers could be out of date.
    PrevNextMnemoActionUpdate();
    show(sender == m_prev ? m_prevNode : m_nextNode);
}

// Callers must have checked that the tree form exists. The guard has a name so that it lives
// through TryShowMnemo; an unnamed temporary would end before the call.
void TMnemoNavigation::showEntry(const QUuid &id)
{
    TProjectTreeForm *tree = m_form.TreeForm();
    TMnemoHistory::Navigating navigating(tree->History());
    tree->TryShowMnemo(id);
}

void TMnemoNavigation::BackMnemoActionExecute()
{
    TProjectTreeForm *tree = m_form.TreeForm();
    if (!tree || !tree->History().CanBack())
        return;
    // Back clears the filter before it steps; forward leaves the filter as it is.
    tree->ClearFilter();
    const std::optional<QUuid> id = tree->History().StepBack();
    showEntry(*id);
    // Also when nothing was shown: the position moved.
    tree->UpdateHistoryActions();
}

void TMnemoNavigation::ForwardMnemoActionExecute()
{
    TProjectTreeForm *tree = m_form.TreeForm();
    if (!tree || !tree->History().CanForward())
        return;
    const std::optional<QUuid> id = tree->History().StepForward();
    showEntry(*id);
    tree->UpdateHistoryActions();
}

QString TMnemoNavigation::BackMnemoActionHint() const
{
    const TProjectTreeForm *tree = m_form.TreeForm();
    // The hint reads the entry one before the position, so position 0 has nothing to name. At
    // position 3 it names entry 2.
    if (!tree || !m_back->isEnabled() || tree->History().MnemoHistoryIndex() <= 0)
        return QString();
    const TMnemoHistory &h = tree->History();
    return QStringLiteral("Назад на '") +
           tree->GetMnemoNameByMnemoID(h.EntryAt(h.MnemoHistoryIndex() - 1)) + QLatin1Char('\'');
}

QString TMnemoNavigation::ForwardMnemoActionHint() const
{
    const TProjectTreeForm *tree = m_form.TreeForm();
    if (!tree || !m_forward->isEnabled())
        return QString();
    const TMnemoHistory &h = tree->History();
    if (!h.CanForward())
        return QString();
    return QStringLiteral("Вперёд на '") +
           tree->GetMnemoNameByMnemoID(h.EntryAt(h.MnemoHistoryIndex() + 1)) + QLatin1Char('\'');
}

void TMnemoNavigation::AutoMnemoChangeTimerTimer()
{
    // Stopped during the change and started again at the end, so a full interval follows however
    // long the show takes.
    m_autoChange.stop();
    PrevNextMnemoActionUpdate();
    if (m_nextNode) {
        // With mnemos A, B, C the change goes from C back to A, as C has no next one. When the
        // current mnemo is the sole one shown, first equals it and nothing is reloaded.
        show(m_nextNode);
    } else if (TTreeNode *first = FirstMnemoNode(m_form.Tree().ShownNodes());
               first && first != m_form.CurrentTreeNode()) {
        show(first);
    }
    StartAutoMnemoChange();
}

void TMnemoNavigation::StartAutoMnemoChange()
{
    const TSettings &s = Settings();
    if (!s.AutoMnemoChange || m_form.AdjustMode())
        return;
    // The setting is in seconds and the timer in milliseconds: 5 gives 5000, while 0 or a negative
    // value is raised to 1 second, since a zero interval would fire without pause.
    m_autoChange.start(std::max(s.AutoMnemoChangeIntervalSec, 1) * 1000);
}

void TMnemoNavigation::ShowStartMnemo()
{
    TProjectTreeForm *tree = m_form.TreeForm();
    if (!tree)
        return;
    const QList<TTreeNode *> shown = m_form.Tree().ShownNodes();
    const QUuid start = Settings().LastLoadedMnemoID;
    // A null ID skips the search and leads straight to the first mnemo.
    for (qsizetype i = 1; i < shown.size() && !start.isNull(); ++i)
        if (shown.at(i)->IsMnemo() && shown.at(i)->entry.ID == start) {
            show(shown.at(i));
            break;
        }
    // A current mnemo means that a start has been made; otherwise the first mnemo is the fallback.
    if (m_form.CurrentMnemo())
        return;
    TTreeNode *first = FirstMnemoNode(m_form.Tree().ShownNodes());
    // If the remembered mnemo was itself the first and did not open, it is still selected, and
    // this test keeps it from being tried twice.
    if (first && tree->SelectedNode() != first)
        show(first);
}

void TMnemoNavigation::TabActionExecute()
{
    TProjectTreeForm *tree = m_form.TreeForm();
    if (!tree || !tree->isVisible())
        return;
    // Toggles the focus: from the tree to the main window, from elsewhere to the tree. A hidden
    // tree is left hidden.
    if (tree->isActiveWindow()) {
        m_form.activateWindow();
        m_form.setFocus();
    } else {
        tree->activateWindow();
        tree->raise();
        tree->TreeView()->setFocus();
    }
}

} // namespace scopix
