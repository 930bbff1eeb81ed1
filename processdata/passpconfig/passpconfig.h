#pragma once

// The logic of the passport configuration window over the program's passport
// store: the group tree's selection, the passport rows, the enabled actions,
// the status panels, monitoring and closing. Rows find their passports by the
// ID they show, so they may stand in any order.

#include "passprownav.h"
#include "passpstore.h"
#include "tagbrowser.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <set>
#include <vector>

namespace scopix::opcclient {
class TOPCClient;
}

namespace scopix {

enum class TGroupDialogMode { NewOPCGroup, NewLocalGroup, Properties };

struct TGroupDialogData
{
    QString Name;
    QString Server;
    int Period = 1000;
};

// The windows the configuration window opens.
class IPasspConfigDialogs
{
public:
    virtual ~IPasspConfigDialogs() = default;
    virtual bool EditGroup(TGroupDialogMode mode, TGroupDialogData *data) = 0;
    // The checked leaves in tree order; the log's lines whether or not OK.
    virtual bool BrowseTags(const QString &serverText, QList<TCheckedTag> *checked,
                            QStringList *log) = 0;
    // *passp: in, the passport of the selected row (row, in the shown order);
    // out, the one the editor holds at the end, with *startId its ID when the
    // editor loaded it.
    virtual bool EditAnalogPassport(TConnectInfo *group, TAnalogParamInfo **passp, int row,
                                    int *startId, IPasspRowNavigator &rows) = 0;
    virtual bool EditDigitPassport(TConnectInfo *group, TDigitParamInfo **passp, int row,
                                   int *startId, IPasspRowNavigator &rows) = 0;
    virtual void WriteValue(int groupId, int passpId, int kind, const QString &name,
                            int intervalMs) = 0;
};

// Answers every window as cancelled; tests derive their fakes from it.
class NullPasspConfigDialogs : public IPasspConfigDialogs
{
public:
    bool EditGroup(TGroupDialogMode, TGroupDialogData *) override { return false; }
    bool BrowseTags(const QString &, QList<TCheckedTag> *, QStringList *) override { return false; }
    bool EditAnalogPassport(TConnectInfo *, TAnalogParamInfo **, int, int *,
                            IPasspRowNavigator &) override
    {
        return false;
    }
    bool EditDigitPassport(TConnectInfo *, TDigitParamInfo **, int, int *,
                           IPasspRowNavigator &) override
    {
        return false;
    }
    void WriteValue(int, int, int, const QString &, int) override {}
};

struct TPasspRow
{
    int ID = 0;
    std::array<QString, 7> Cells;
};

// Which actions are offered.
struct TPasspConfigActions
{
    bool AddGroup = false;
    bool DeleteGroup = false;
    bool GroupProperties = false;
    bool AddPassp = false;
    bool DeletePassp = false;
    bool EditPassp = false;
    bool ClonePassp = false;
    bool WriteValue = false;
    bool operator==(const TPasspConfigActions &) const = default;
};

// Texts and numbers that sort a column: numbers as numbers, before texts.
bool PasspRowTextLess(const QString &a, const QString &b);

class TPasspConfigController : public QObject, public IPasspRowNavigator
{
    Q_OBJECT

public:
    TPasspConfigController(const QString &passpFolder, IPasspConfigDialogs &dialogs,
                           scopix::opcclient::TOPCClient &client);
    ~TPasspConfigController() override;

    // The group tree: root 0 "Аналоговые" or 1 "Дискретные", and the group's
    // index in the store (-1: the root itself).
    void selectRoot(int root);
    void selectGroup(int root, int groupIndex);
    int selectedRoot() const { return m_root; }
    int shownGroupIndex() const { return m_groupIndex; }
    TConnectInfo *shownGroup() const;
    int shownKind() const { return m_root == 0 ? PasspKindAnalog : PasspKindDigit; }

    const std::vector<TPasspRow> &rows() const { return m_rows; }
    int rowOfID(int passpId) const;
    // The rows chosen in the list, by the IDs they show.
    void setSelectedIDs(const std::set<int> &ids);
    const std::set<int> &selectedIDs() const { return m_selected; }
    // Sorts the rows by a column; the same column again reverses the order.
    void sortRows(int column);
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }

    void addOPCGroup();
    void addLocalGroup();
    void groupProperties();
    void deleteGroup();
    void addPassports();
    void deletePassports();
    void editPassport();
    void clonePassport();
    // Enter or a double click on a row.
    void activateRow();
    // A click on a row.
    void rowClicked();
    void writeValue();

    // The save; false (and "Применить" stays) when it failed.
    bool apply();
    bool applyEnabled() const { return m_changed; }
    // "Ok": applies when needed; whether the window may close.
    bool ok();
    // Every way of closing: stops monitoring, asks about unsaved changes.
    bool requestClose();

    void startMonitoring();
    void stopMonitoring();
    bool monitoring() const { return m_monitoring; }
    // One refresh of the shown rows' values and states.
    void monitorTick();
    // The refresh interval: the shown group's period, in the group period's range.
    int refreshInterval() const;

    const TPasspConfigActions &actions() const { return m_actions; }
    // Status panels 0 to 3.
    QString panelText(int panel) const;
    int totalCount() const { return m_total; }
    const QStringList &memo() const { return m_memo; }

    // IPasspRowNavigator: the rows in the shown order.
    int NeighbourRow(int row, int step) override;
    int RowPasspID(int row) override;
    void SetRowSelected(int row, bool selected) override;

signals:
    // The group tree must be rebuilt (groups added, removed or renamed).
    void groupsChanged();
    // The rows must be shown again from rows().
    void rowsChanged();
    // One row's texts changed.
    void rowChanged(int row);
    // The selection changed from here (not from the list).
    void selectionChanged();
    // Actions, panels, "Применить", monitoring or the memo changed.
    void stateChanged();

private:
    void fillRows();
    TPasspRow rowOf(const TAnalogParamInfo &p) const;
    TPasspRow rowOf(const TDigitParamInfo &p) const;
    void insertRow(const TPasspRow &row);
    void updateActions();
    void markChanged();
    void editGroupDialog(TGroupDialogMode mode, TGroupDialogData data);
    std::optional<int> newPasspID() const;
    void addLocalPassport();
    void addBrowsedPassports();
    void addPassport(TParentPassp *passp);
    QString groupPanelText() const;
    // The passport of the shown group and kind with that ID.
    const TParentPassp *shownPassport(int passpId) const;

    QString m_folder;
    IPasspConfigDialogs &m_dialogs;
    scopix::opcclient::TOPCClient &m_client;
    int m_root = 0;
    int m_groupIndex = -1;
    std::vector<TPasspRow> m_rows;
    std::set<int> m_selected;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_changed = false;
    bool m_monitoring = false;
    int m_total = 0;
    QString m_panel0;
    QStringList m_memo;
    TPasspConfigActions m_actions;
};

} // namespace scopix
