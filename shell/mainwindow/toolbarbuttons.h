#pragma once

// Which action stands on which tool bar, left to right. A bar gets the
// buttons of the actions registered so far; an action registered later
// takes its place on its bar by itself (TToolBarButtons watches the table).

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QToolBar;

namespace scopix {

class TActionTable;

struct TToolBarButton
{
    const char *ToolBar;
    const char *Action; // nullptr: a separator
    // The button is never shown (the action stays in the menus).
    bool Hidden = false;
};

// The whole table, bar by bar.
const QList<TToolBarButton> &ToolBarButtonTable();

class TToolBarButtons : public QObject
{
    Q_OBJECT
public:
    // Places the buttons of the actions the table already has and every one
    // registered after.
    explicit TToolBarButtons(TActionTable &table);
    // The button of a registered action at its place on its bar; nothing for
    // an action the table does not list or one placed already.
    void Place(QAction *action);

private:
    // The entry's action or separator, when it stands on its bar.
    QAction *placed(qsizetype index) const;

    TActionTable &m_table;
    QList<QAction *> m_slots; // parallel to the table
};

} // namespace scopix
