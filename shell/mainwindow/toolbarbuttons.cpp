/*
 * Fills the tool bars from a fixed table, so that buttons keep the table's order whatever order
 * the actions are registered in. The constructor places the separators and the actions already
 * known, then listens for Added, and Place inserts each later action among its neighbours. Both
 * record what stands on a bar in m_slots, which has one slot per table entry, and Place reads it
 * to find the insertion point.
 */
#include "toolbarbuttons.h"

#include "actiontable.h"

#include <QAction>
#include <QToolBar>

namespace scopix {

// Entries of one bar must stand in their left-to-right order, and an action's name must equal its
// object name. The position in this list is also the index into m_slots.
const QList<TToolBarButton> &ToolBarButtonTable()
{
    static const QList<TToolBarButton> table{
        {"MainToolBar", "PrevMnemoAction"},
        {"MainToolBar", "NextMnemoAction"},
        {"MainToolBar", "BackMnemoAction"},
        {"MainToolBar", "ForwardMnemoAction"},
        {"MainToolBar", nullptr},
        {"MainToolBar", "ProjectTreeAction"},
        {"MainToolBar", "ChangeScreenModeAction"},
        {"MainToolBar", "AdjustModeAction"},
        {"MainToolBar", "OptionsAction"},
        {"MainToolBar", "ExitAction", true},
        {"MainToolBar", nullptr},
        {"MainToolBar", "AboutAction"},

        {"AdjustToolBar", "SaveAction"},
        {"AdjustToolBar", nullptr},
        {"AdjustToolBar", "UndoAction"},
        {"AdjustToolBar", nullptr},
        {"AdjustToolBar", "AlignAction"},
        {"AdjustToolBar", nullptr},
        {"AdjustToolBar", "CutAction"},
        {"AdjustToolBar", "CopyAction"},
        {"AdjustToolBar", "PasteAction"},
        {"AdjustToolBar", "DeleteAction"},
        {"AdjustToolBar", nullptr},
        {"AdjustToolBar", "GroupAction"},
        {"AdjustToolBar", "UnGroupAction"},
        {"AdjustToolBar", nullptr, true},
        {"AdjustToolBar", "BringToFrontAction", true},
        {"AdjustToolBar", "SendToBackAction", true},
        {"AdjustToolBar", nullptr},
        {"AdjustToolBar", "MOPropAction"},
        {"AdjustToolBar", "MultiPropAction"},
        {"AdjustToolBar", nullptr, true},
        {"AdjustToolBar", "MnemPropAction", true},
        {"AdjustToolBar", nullptr},
        {"AdjustToolBar", "RefreshAction"},
        {"AdjustToolBar", nullptr, true},
        {"AdjustToolBar", "ActionPasspConfig"},

        {"MagnifierToolBar", "ScaleIncAction"},
        {"MagnifierToolBar", "ScaleDecAction"},
        {"MagnifierToolBar", "Scale100Action"},
        {"MagnifierToolBar", "ScaleBestFitAction"},
        {"MagnifierToolBar", nullptr},

        {"PlaybackToolBar", "PlaybackModeAction"},
        {"PlaybackToolBar", nullptr},
        {"PlaybackToolBar", "PlaybackBAction"},
        {"PlaybackToolBar", "PlaybackFAction"},
        {"PlaybackToolBar", nullptr},
    };
    return table;
}

TToolBarButtons::TToolBarButtons(TActionTable &table)
    : QObject(&table), m_table(table), m_slots(ToolBarButtonTable().size(), nullptr)
{
    const QList<TToolBarButton> &t = ToolBarButtonTable();
    for (qsizetype i = 0; i < t.size(); ++i) {
        // The slot stays null, so Place does not take a hidden entry for a neighbour.
        if (t.at(i).Hidden)
            continue;
        QToolBar *bar = m_table.ToolBar(QString::fromLatin1(t.at(i).ToolBar));
        // Separators go in at once, even between actions that are still missing. They then serve
        // Place as fixed points to insert before.
        if (!t.at(i).Action)
            m_slots[i] = bar->addSeparator();
        else if (QAction *a = m_table.Find(QString::fromLatin1(t.at(i).Action))) {
            bar->addAction(a);
            m_slots[i] = a;
        }
    }
    connect(&m_table, &TActionTable::Added, this, &TToolBarButtons::Place);
}

// Null for a hidden entry as well as for an action not registered yet.
QAction *TToolBarButtons::placed(qsizetype index) const
{
    return m_slots.at(index);
}

void TToolBarButtons::Place(QAction *action)
{
    const QList<TToolBarButton> &t = ToolBarButtonTable();
    for (qsizetype i = 0; i < t.size(); ++i) {
        // An occupied slot is passed over, so announcing the same action twice does not move or
        // repeat its button.
        if (!t.at(i).Action || t.at(i).Hidden || placed(i) ||
            action->objectName() != QLatin1String(t.at(i).Action))
            continue;
        QToolBar *bar = m_table.ToolBar(QString::fromLatin1(t.at(i).ToolBar));
        QAction *before = nullptr;
        // Finds the nearest later entry already on the same bar. With Cut and Paste placed, Copy
        // goes before Paste; if nothing later is placed, before stays null and insertAction
        // appends.
        for (qsizetype j = i + 1; j < t.size() && !before; ++j)
            if (qstrcmp(t.at(j).ToolBar, t.at(i).ToolBar) == 0)
                before = placed(j);
        bar->insertAction(before, action);
        m_slots[i] = action;
        return;
    }
}

} // namespace scopix
