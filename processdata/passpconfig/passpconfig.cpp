/*
 * Holds the state behind the passport configuration window: the shown group, its table rows, the
 * selection, the allowed actions and the change flag. The groups and passports live in the shared
 * PasspStore, while the rows are text copies that have to be updated along with it. User commands
 * check the allowed actions, ask through the dialog interface, change store and rows, and report
 * by signals. Editing and monitoring exclude each other, so updateActions() must follow a change
 * of group, selection or monitoring. Changes reach the disk in apply(), and requestClose() can
 * drop them by reloading the store.
 */
#include "passpconfig.h"

#include "groupconfig.h"
#include "messages.h"
#include "opcclient.h"
#include "passpfile.h"
#include "passpwindowstate.h"
#include "pollinggroups.h"

#include <QLocale>

#include <algorithm>

namespace scopix {

namespace {

constexpr int MaxPasspID = 32767;
constexpr int MaxCipherLength = 16;
constexpr int MaxTextLength = 250;

const QString Blank = QStringLiteral(" ");
const QString AttentionCaption = QStringLiteral("Внимание");

// Uses the C locale, so the decimal point is read the same way under every user setting. Empty and
// blank cells are no numbers.
std::optional<double> AsNumber(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Starting values for a local variable, with both access rights granted. addBrowsedPassports
// changes the RequestServer part for a tag from a server.
void DefaultAnalog(TAnalogParamInfo &p)
{
    p.CrashBorder.IsUse = false;
    p.PreCrashBorder.IsUse = false;
    p.RequestServer.ReadAccess = true;
    p.RequestServer.WriteAccess = true;
    p.RequestServer.IsUse = false;
    p.UpBorder = 100.0F;
    p.ProcessType = ProcessTypeNone;
}

void DefaultDigit(TDigitParamInfo &p)
{
    p.InvertsOuts = false;
    // In a digital passport RequestServer is a plain number, while in an analog one it is a
    // structure. Browsed tags replace this 2 with 0.
    p.RequestServer = 2;
    p.ValueInError = 0;
}

// Every configured field and the server-reported rights and range; no run-time value.
template <typename P> std::unique_ptr<P> CloneConfig(const P &from)
{
    // Copies everything first and then clears the run-time fields, so a configuration field added
    // later is cloned without a change here. The handles are cleared because the clone must not
    // pass for the original's item.
    auto copy = std::make_unique<P>(from);
    copy->Timestamp = 0;
    copy->State = 0;
    copy->ClientHandle = 0;
    copy->ServerHandle = 0;
    copy->Value = 0;
    return copy;
}

} // namespace

// Orders cells the way a reader expects: "9" comes before "10", which a plain text comparison
// would reverse. Numbers stand before text, and two texts are compared with regard to case.
bool PasspRowTextLess(const QString &a, const QString &b)
{
    const auto na = AsNumber(a);
    const auto nb = AsNumber(b);
    if (na && nb)
        return *na < *nb;
    // Exactly one of the two is a number here, and a is the smaller when it is that one.
    if (na || nb)
        return bool(na);
    return a.compare(b) < 0;
}

// Keeps references to the dialogs and the client, so both must outlive the controller.
TPasspConfigController::TPasspConfigController(const QString &passpFolder,
                                               IPasspConfigDialogs &dialogs,
                                               scopix::opcclient::TOPCClient &client)
    : m_folder(passpFolder), m_dialogs(dialogs), m_client(client)
{
    // Counts the passports of all groups once. Later additions and deletions adjust the total step
    // by step, so each of them has to keep it in line.
    for (const auto &g : PasspStore().groups())
        m_total += int(g->AnalogPassportsList.size() + g->DigitPassportsList.size());
    SetPasspConfigMonitoring(false);
    selectRoot(0);
}

TPasspConfigController::~TPasspConfigController()
{
    // The client would otherwise go on monitoring after its controller is gone.
    if (m_monitoring)
        stopMonitoring();
}

// The group is looked up by index on each call and not kept as a pointer. An index of -1 means
// that no group is selected.
TConnectInfo *TPasspConfigController::shownGroup() const
{
    return m_groupIndex < 0 ? nullptr : PasspStore().GetConnectInfo(m_groupIndex);
}

// The shown kind decides which of the two lists is searched, so the same ID can name an analog and
// a digital passport. Returns null without a group.
const TParentPassp *TPasspConfigController::shownPassport(int passpId) const
{
    const TConnectInfo *g = shownGroup();
    if (!g)
        return nullptr;
    if (shownKind() == PasspKindAnalog)
        return PasspStore().GetAnalogPassp(g->Id, passpId);
    return PasspStore().GetDigitPassp(g->Id, passpId);
}

QString TPasspConfigController::groupPanelText() const
{
    const TConnectInfo *g = shownGroup();
    return g ? QStringLiteral("Группа  ") + g->Name : QStringLiteral("Группа не выбрана");
}

void TPasspConfigController::selectRoot(int root)
{
    // A root other than 1 is treated as 0.
    m_root = root == 1 ? 1 : 0;
    m_groupIndex = -1;
    m_rows.clear();
    m_selected.clear();
    m_panel0 = groupPanelText();
    emit rowsChanged();
    updateActions();
}

void TPasspConfigController::selectGroup(int root, int groupIndex)
{
    // An index outside the store shows the bare root instead of failing.
    if (groupIndex < 0 || groupIndex >= PasspStore().ConnectInfoCount()) {
        selectRoot(root);
        return;
    }
    m_root = root == 1 ? 1 : 0;
    m_groupIndex = groupIndex;
    m_panel0 = groupPanelText();
    fillRows();
}

// The cells are, from 0: ID, cipher, value, name, tag, measure and state. Other methods address
// them by these numbers. Value and state stay blank until monitoring fills them.
TPasspRow TPasspConfigController::rowOf(const TAnalogParamInfo &p) const
{
    return {
        p.ID,
        {QString::number(p.ID), p.PasspCipher, Blank, p.PasspName, p.TagName, p.Measure, Blank}};
}

TPasspRow TPasspConfigController::rowOf(const TDigitParamInfo &p) const
{
    return {p.ID,
            {QString::number(p.ID), p.PasspCipher, Blank, p.PasspName, p.TagName, Blank, Blank}};
}

// Rebuilds the rows from the store in its own order, which drops the selection and the sorting.
// With no sort column remembered, the next sort starts ascending.
void TPasspConfigController::fillRows()
{
    m_rows.clear();
    m_selected.clear();
    if (const TConnectInfo *g = shownGroup()) {
        if (shownKind() == PasspKindAnalog)
            for (const auto &p : g->AnalogPassportsList)
                m_rows.push_back(rowOf(*p));
        else
            for (const auto &p : g->DigitPassportsList)
                m_rows.push_back(rowOf(*p));
    }
    m_sortColumn = -1;
    emit rowsChanged();
    updateActions();
}

// Searches by ID because sorting moves the rows, so a row index says nothing lasting about a
// passport.
int TPasspConfigController::rowOfID(int passpId) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].ID == passpId)
            return int(i);
    return -1;
}

// Does not emit selectionChanged, unlike SetRowSelected, so a view that reports its own selection
// is not told about it again.
void TPasspConfigController::setSelectedIDs(const std::set<int> &ids)
{
    m_selected = ids;
    updateActions();
}

void TPasspConfigController::sortRows(int column)
{
    if (column < 0 || column >= 7)
        return;
    // The same column again reverses the direction, and another column starts ascending.
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    // The descending order swaps the arguments instead of negating the result. Equal cells then
    // still compare as equal, as the sort requires, and the stable sort leaves them in their
    // previous order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const TPasspRow &a, const TPasspRow &b) {
        return m_sortAscending ? PasspRowTextLess(a.Cells[column], b.Cells[column])
                               : PasspRowTextLess(b.Cells[column], a.Cells[column]);
    });
    emit rowsChanged();
}

// Works the set of actions out afresh from group, rows, selection and monitoring. The commands
// consult this set themselves, so a stale one would block or admit the wrong command, not just
// colour a button.
void TPasspConfigController::updateActions()
{
    const bool editing = !m_monitoring;
    TPasspConfigActions a;
    a.AddGroup = editing;
    if (shownGroup()) {
        a.DeleteGroup = a.GroupProperties = a.AddPassp = editing;
        a.DeletePassp = editing && !m_rows.empty();
        const std::size_t n = m_selected.size();
        // Several selected rows leave deletion as the one action on passports that uses the
        // selection.
        if (n >= 2) {
            a.EditPassp = a.ClonePassp = a.WriteValue = false;
        } else if (n == 1 && m_monitoring) {
            a.WriteValue = true;
        } else {
            // With nothing selected, editing is shown as allowed while cloning is not.
            // editPassport() itself returns unless exactly one row is selected.
            a.EditPassp = editing && !m_rows.empty();
            a.ClonePassp = editing && n == 1;
        }
    }
    m_actions = a;
    emit stateChanged();
}

void TPasspConfigController::markChanged()
{
    m_changed = true;
    emit stateChanged();
}

QString TPasspConfigController::panelText(int panel) const
{
    switch (panel) {
    case 0:
        return m_panel0;
    case 1:
        return QStringLiteral("В группе: %1").arg(m_rows.size());
    case 2:
        return QStringLiteral("Всего: %1").arg(m_total);
    case 3:
        return QStringLiteral("Выделено: %1").arg(m_selected.size());
    default:
        return QString();
    }
}

// Serves new groups and the properties of an existing one. The data is a copy that the dialog
// changes in place, so a cancelled dialog leaves the store as it was.
void TPasspConfigController::editGroupDialog(TGroupDialogMode mode, TGroupDialogData data)
{
    if (!m_dialogs.EditGroup(mode, &data))
        return;
    TPasspStore &store = PasspStore();
    // Clamped before the name is built, so the period in the shown name equals the stored one.
    const int period = std::clamp(data.Period, MinGroupPeriod, MaxGroupPeriod);
    if (mode == TGroupDialogMode::Properties) {
        TConnectInfo *g = shownGroup();
        if (!g)
            return;
        g->Name = DecoratedGroupName(data.Name, period);
        g->OPCServer = data.Server;
        g->Period = period;
        m_panel0 = groupPanelText();
        emit groupsChanged();
        markChanged();
        return;
    }
    auto group = std::make_unique<TConnectInfo>();
    group->Id = store.NextFreeGroupID();
    group->Period = period;
    group->Name = DecoratedGroupName(data.Name, period);
    group->OPCServer = data.Server;
    group->Connected = false;
    // The store takes ownership of the group and answers with its index. A negative index means
    // that it was not added, and the user is told why.
    const int index = store.AddConnectInfo(std::move(group));
    if (index < 0) {
        scopix::Ask(
            AttentionCaption,
            QStringLiteral("Нет свободного номера группы (от %1 до %2). Группа не добавлена.")
                .arg(MinGroupID)
                .arg(MaxGroupID),
            QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // Selected before groupsChanged is emitted, so a listener that rebuilds its tree already finds
    // the new group as the current one.
    selectGroup(0, index);
    emit groupsChanged();
    markChanged();
}

void TPasspConfigController::addOPCGroup()
{
    if (m_actions.AddGroup)
        editGroupDialog(TGroupDialogMode::NewOPCGroup, {});
}

void TPasspConfigController::addLocalGroup()
{
    if (m_actions.AddGroup)
        editGroupDialog(TGroupDialogMode::NewLocalGroup,
                        {QStringLiteral("Переменные"), LocalGroupServer, 1000});
}

void TPasspConfigController::groupProperties()
{
    const TConnectInfo *g = shownGroup();
    if (!g || !m_actions.GroupProperties)
        return;
    editGroupDialog(TGroupDialogMode::Properties,
                    {UndecoratedGroupName(g->Name), g->OPCServer, g->Period});
}

void TPasspConfigController::deleteGroup()
{
    const TConnectInfo *g = shownGroup();
    if (!g || !m_actions.DeleteGroup)
        return;
    const QString text = QStringLiteral("Вы действительно хотите удалить группу \"") + g->Name +
                         QStringLiteral("\" ?");
    if (scopix::Ask(AttentionCaption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
                    QMessageBox::Warning) != QMessageBox::Ok)
        return;
    markChanged();
    // Counted before the deletion, because g points to nothing valid once the store has removed
    // the group.
    m_total -= int(g->AnalogPassportsList.size() + g->DigitPassportsList.size());
    PasspStore().DeleteConnectInfo(m_groupIndex);
    // The old index no longer refers to the deleted group, so the selection goes back to the root
    // before the signal is emitted.
    selectRoot(m_root);
    emit groupsChanged();
}

// The next free ID for the shown kind in the shown group. Returns nothing without a group, without
// a free ID or when the ID would exceed MaxPasspID.
std::optional<int> TPasspConfigController::newPasspID() const
{
    const TConnectInfo *g = shownGroup();
    if (!g)
        return std::nullopt;
    const auto id = PasspStore().NextFreePasspID(g->Id, 0, shownKind());
    if (!id || *id > MaxPasspID)
        return std::nullopt;
    return id;
}

// Among five rows, ID 3 goes to index 2 and ID 40 is clamped to 5, the end. ID 0 would give -1 and
// is clamped to the front.
void TPasspConfigController::insertRow(const TPasspRow &row)
{
    // After the row at list index ID - 2, as the list itself is ordered.
    const int at = std::clamp(row.ID - 1, 0, int(m_rows.size()));
    m_rows.insert(m_rows.begin() + at, row);
}

// Takes ownership of the raw pointer. The cast relies on the caller having created the type that
// belongs to the shown kind, so the kind must not change in between. Callers emit rowsChanged
// themselves, once for a whole batch.
void TPasspConfigController::addPassport(TParentPassp *passp)
{
    TConnectInfo *g = shownGroup();
    if (shownKind() == PasspKindAnalog) {
        auto *p = static_cast<TAnalogParamInfo *>(passp);
        // The row is built while p still belongs to this method, and the next step hands the
        // object to the store.
        insertRow(rowOf(*p));
        TPasspStore::InsertAnalogPassp(g, std::unique_ptr<TAnalogParamInfo>(p));
    } else {
        auto *p = static_cast<TDigitParamInfo *>(passp);
        insertRow(rowOf(*p));
        TPasspStore::InsertDigitPassp(g, std::unique_ptr<TDigitParamInfo>(p));
    }
    // Finds the row again by ID, as its position was chosen inside insertRow. A new passport shows
    // "нет" as its value until the rows are rebuilt or monitored.
    m_rows[std::size_t(rowOfID(passp->ID))].Cells[2] = QStringLiteral("нет");
    m_rows[std::size_t(rowOfID(passp->ID))].Cells[5].clear();
    m_rows[std::size_t(rowOfID(passp->ID))].Cells[6].clear();
    ++m_total;
}

void TPasspConfigController::addLocalPassport()
{
    const auto id = newPasspID();
    // Without a free ID nothing is added, and the configuration is not marked as changed.
    if (!id)
        return;
    const QString n = QString::number(*id);
    // Fills the fields both kinds share. ID 7 gives the cipher "П7" and the name and tag
    // "Паспорт-переменная 7".
    const auto fill = [&](TParentPassp &p) {
        p.ID = std::uint16_t(*id);
        p.PasspCipher = QStringLiteral("П") + n;
        p.PasspName = p.TagName = QStringLiteral("Паспорт-переменная ") + n;
    };
    if (shownKind() == PasspKindAnalog) {
        auto p = std::make_unique<TAnalogParamInfo>();
        DefaultAnalog(*p);
        fill(*p);
        p->RequestServer.TagUpBorder = 100.0F;
        p->RequestServer.TagDownBorder = 0;
        addPassport(p.release());
    } else {
        auto p = std::make_unique<TDigitParamInfo>();
        DefaultDigit(*p);
        fill(*p);
        addPassport(p.release());
    }
    markChanged();
}

void TPasspConfigController::addBrowsedPassports()
{
    const TConnectInfo *g = shownGroup();
    QList<TCheckedTag> checked;
    QStringList log;
    const bool ok = m_dialogs.BrowseTags(g->OPCServer, &checked, &log);
    // The log is kept even when the dialog was cancelled, so messages from browsing are not lost.
    m_memo += log;
    if (ok) {
        for (const TCheckedTag &tag : std::as_const(checked)) {
            // Asked anew for each tag, because the passport added before has taken its ID. When
            // the IDs run out, the passports already added stay and the remaining tags are
            // dropped.
            const auto id = newPasspID();
            if (!id)
                break;
            const auto fill = [&](TParentPassp &p) {
                p.ID = std::uint16_t(*id);
                // The cipher is cut to 16 characters, while name and tag take up to 250 of the
                // item ID.
                p.PasspCipher = tag.Text.left(MaxCipherLength);
                p.PasspName = p.TagName = tag.ItemID.left(MaxTextLength);
            };
            if (shownKind() == PasspKindAnalog) {
                auto p = std::make_unique<TAnalogParamInfo>();
                DefaultAnalog(*p);
                fill(*p);
                // Unlike a local variable, a browsed tag uses the server request and starts
                // without access rights.
                p->RequestServer.IsUse = true;
                p->RequestServer.ReadAccess = false;
                p->RequestServer.WriteAccess = false;
                PasspStore().AddMeasure(p->Measure);
                addPassport(p.release());
            } else {
                auto p = std::make_unique<TDigitParamInfo>();
                DefaultDigit(*p);
                fill(*p);
                p->RequestServer = 0;
                addPassport(p.release());
            }
        }
        markChanged();
    }
}

void TPasspConfigController::addPassports()
{
    const TConnectInfo *g = shownGroup();
    if (!g || !m_actions.AddPassp)
        return;
    if (g->OPCServer == LocalGroupServer)
        addLocalPassport();
    else
        addBrowsedPassports();
    // Sent once after the whole batch, since the helpers above change the rows without a signal
    // for them.
    emit rowsChanged();
    updateActions();
}

void TPasspConfigController::deletePassports()
{
    TConnectInfo *g = shownGroup();
    if (!g || !m_actions.DeletePassp)
        return;
    markChanged();
    if (m_selected.empty())
        return;
    if (scopix::Ask(AttentionCaption, QStringLiteral("Удалить выделенные паспорта?"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                    QMessageBox::Warning) != QMessageBox::Yes)
        return;
    // The total, the store and the rows are all brought in line from m_selected, so the selection
    // is cleared after them.
    m_total -= int(m_selected.size());
    for (const int id : m_selected) {
        if (shownKind() == PasspKindAnalog)
            TPasspStore::DeleteAnalogPassp(g, id);
        else
            TPasspStore::DeleteDigitPassp(g, id);
    }
    std::erase_if(m_rows, [&](const TPasspRow &r) { return m_selected.contains(r.ID); });
    m_selected.clear();
    emit rowsChanged();
    updateActions();
}

namespace {

// Puts the passport the editor ended on at its sorted place; the ID it had
// when the editor loaded it, or nothing when it is not in the list.
template <typename List, typename P, typename Resort>
std::optional<int> ResortEdited(TConnectInfo *group, List &list, P *passp, int startId,
                                Resort resort)
{
    // Compares addresses and not IDs, because the editor may have changed the ID of this very
    // object.
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto &q) { return q.get() == passp; });
    if (it == list.end())
        return std::nullopt;
    // Passes the current position, the ID before the edit and the new ID, from which the store
    // finds the new place.
    resort(group, int(it - list.begin()), startId, passp, passp->ID);
    return startId;
}

} // namespace

// The editor may step to neighbouring passports through this controller and end on another one
// than it began with. It returns that passport through p and its ID at loading through startId, so
// the code below works with these two and no longer with rowId.
void TPasspConfigController::editPassport()
{
    TConnectInfo *g = shownGroup();
    if (!g || !m_actions.EditPassp || m_selected.size() != 1)
        return;
    const int rowId = *m_selected.begin();
    int startId = rowId;
    TParentPassp *edited = nullptr;
    QString measure = Blank;
    if (shownKind() == PasspKindAnalog) {
        TAnalogParamInfo *p = PasspStore().GetAnalogPassp(g->Id, rowId);
        // The chain stops at the first failure: no such passport, a cancelled editor, no passport
        // returned, or one that is not in the list. In these cases nothing is marked as changed.
        if (!p || !m_dialogs.EditAnalogPassport(g, &p, rowOfID(rowId), &startId, *this) || !p ||
            !ResortEdited(g, g->AnalogPassportsList, p, startId, &TPasspStore::ResortAnalogPassp))
            return;
        PasspStore().AddMeasure(p->Measure);
        measure = p->Measure;
        edited = p;
    } else {
        TDigitParamInfo *p = PasspStore().GetDigitPassp(g->Id, rowId);
        if (!p || !m_dialogs.EditDigitPassport(g, &p, rowOfID(rowId), &startId, *this) || !p ||
            !ResortEdited(g, g->DigitPassportsList, p, startId, &TPasspStore::ResortDigitPassp))
            return;
        edited = p;
    }
    markChanged();
    // A changed ID moves the passport to another place in the list, so the rows are rebuilt.
    // fillRows() clears the selection, which is then set to the new ID.
    if (edited->ID != startId) {
        const int finalId = edited->ID;
        fillRows();
        m_selected = {finalId};
        emit selectionChanged();
        updateActions();
        return;
    }
    // With the same ID, updating the cells of one row is enough, and the user's sorting and
    // selection survive.
    const int row = rowOfID(startId);
    if (row < 0)
        return;
    TPasspRow &r = m_rows[std::size_t(row)];
    r.Cells[0] = QString::number(edited->ID);
    r.Cells[1] = edited->PasspCipher;
    r.Cells[3] = edited->PasspName;
    r.Cells[4] = edited->TagName;
    // For a digital passport measure is still the blank set at the start, as in rowOf.
    r.Cells[5] = measure;
    emit rowChanged(row);
}

void TPasspConfigController::clonePassport()
{
    TConnectInfo *g = shownGroup();
    if (!g || !m_actions.ClonePassp || m_selected.size() != 1)
        return;
    const auto id = newPasspID();
    if (!id)
        return;
    const int from = *m_selected.begin();
    // One generic lambda serves both kinds, with the passport and the matching insert function
    // handed in. It returns false when the original is not in the store, and then nothing has
    // changed yet.
    const auto cloneOf = [&](const auto *p, auto insert) {
        if (!p)
            return false;
        auto copy = CloneConfig(*p);
        copy->ID = std::uint16_t(*id);
        // The row must be made first, because copy is empty once it has been moved into the store.
        insertRow(rowOf(*copy));
        insert(g, std::move(copy));
        return true;
    };
    const bool cloned =
        shownKind() == PasspKindAnalog
            ? cloneOf(PasspStore().GetAnalogPassp(g->Id, from), &TPasspStore::InsertAnalogPassp)
            : cloneOf(PasspStore().GetDigitPassp(g->Id, from), &TPasspStore::InsertDigitPassp);
    if (!cloned)
        return;
    ++m_total;
    // The selection moves from the original to the clone, so a following edit applies to the new
    // passport.
    m_selected = {*id};
    emit rowsChanged();
    emit selectionChanged();
    updateActions();
    markChanged();
}

// One gesture has two meanings: it writes a value while monitoring and edits the passport
// otherwise.
void TPasspConfigController::activateRow()
{
    if (m_monitoring)
        writeValue();
    else
        editPassport();
}

void TPasspConfigController::rowClicked()
{
    if (!m_monitoring || m_selected.size() != 1)
        return;
    const int id = *m_selected.begin();
    const TParentPassp *p = shownPassport(id);
    if (p) {
        // During monitoring the first panel shows the state of the selected passport instead of
        // the group name. stopMonitoring() puts the group name back.
        m_panel0 = GetPasspStateText(p->State);
        emit stateChanged();
    }
}

void TPasspConfigController::writeValue()
{
    const TConnectInfo *g = shownGroup();
    if (!g || !m_actions.WriteValue || m_selected.size() != 1)
        return;
    const int id = *m_selected.begin();
    const TParentPassp *p = shownPassport(id);
    if (p)
        m_dialogs.WriteValue(g->Id, id, shownKind(), p->PasspName, refreshInterval());
}

bool TPasspConfigController::apply()
{
    if (!SavePassports(m_folder))
        return false;
    // Reached only after a successful save. After a failure the change flag stays set, so closing
    // asks again.
    m_changed = false;
    emit stateChanged();
    return true;
}

bool TPasspConfigController::ok()
{
    // Without changes nothing is written, and the answer is still true.
    return !m_changed || apply();
}

// Returns whether the window may close. Monitoring is ended first and stays off even when the user
// then cancels.
bool TPasspConfigController::requestClose()
{
    if (m_monitoring)
        stopMonitoring();
    if (!m_changed)
        return true;
    switch (scopix::Ask(AttentionCaption, QStringLiteral("Сохранить изменения?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                        QMessageBox::Warning)) {
    case QMessageBox::Yes:
        // A failed save returns false and so keeps the window open with the changes still in
        // memory.
        return apply();
    case QMessageBox::No:
        // The polling groups keep their records and find the reloaded passports.
        PasspStore().FreePasspStore();
        LoadPassports(m_folder);
        m_changed = false;
        return true;
    default:
        return false;
    }
}

void TPasspConfigController::startMonitoring()
{
    if (m_monitoring)
        return;
    m_monitoring = true;
    SetPasspConfigMonitoring(true);
    QStringList log;
    m_client.StartMonitoring(&log);
    // The start log replaces the earlier text, whereas browsing for tags appends to it.
    m_memo = log;
    updateActions();
}

void TPasspConfigController::stopMonitoring()
{
    if (!m_monitoring)
        return;
    // Cleared first, so a tick that arrives while the client is stopping returns without touching
    // the rows.
    m_monitoring = false;
    SetPasspConfigMonitoring(false);
    QStringList discarded;
    m_client.StopMonitoring(&discarded);
    // Values and states are valid only while monitoring, so both cells are emptied and each row is
    // reported.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i].Cells[2].clear();
        m_rows[i].Cells[6].clear();
        emit rowChanged(int(i));
    }
    m_panel0 = groupPanelText();
    updateActions();
}

int TPasspConfigController::refreshInterval() const
{
    const TConnectInfo *g = shownGroup();
    // Without a group the 0 is raised to MinGroupPeriod, so a timer set from this never gets an
    // interval of 0.
    return std::clamp(g ? g->Period : 0, MinGroupPeriod, MaxGroupPeriod);
}

// Copies the current values and states from the store into the rows. Passports are looked up by ID
// because the rows may be sorted differently from the store.
void TPasspConfigController::monitorTick()
{
    const TConnectInfo *g = shownGroup();
    if (!m_monitoring || !g)
        return;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        TPasspRow &r = m_rows[i];
        const TParentPassp *p = nullptr;
        if (shownKind() == PasspKindAnalog) {
            const TAnalogParamInfo *a = PasspStore().GetAnalogPassp(g->Id, r.ID);
            if (a)
                r.Cells[2] = QString::number(double(a->Value), 'f', 3);
            p = a;
        } else {
            const TDigitParamInfo *d = PasspStore().GetDigitPassp(g->Id, r.ID);
            if (d)
                r.Cells[2] = d->Value ? QStringLiteral("Вкл.") : QStringLiteral("Откл.");
            p = d;
        }
        // A passport no longer in the store keeps its last text, and the other rows are still
        // refreshed.
        if (!p)
            continue;
        r.Cells[6] = QString::number(p->State);
        emit rowChanged(int(i));
        // The first panel follows the single selected passport, so a change of its state appears
        // without another click.
        if (m_selected.size() == 1 && *m_selected.begin() == r.ID)
            m_panel0 = GetPasspStateText(p->State);
    }
    emit stateChanged();
}

// Moves in the displayed order, so sorting changes which passport is the neighbour. From row 0 a
// step of -1 gives -1, as does a step past the last row.
int TPasspConfigController::NeighbourRow(int row, int step)
{
    const int next = row + step;
    return row >= 0 && next >= 0 && next < int(m_rows.size()) ? next : -1;
}

int TPasspConfigController::RowPasspID(int row)
{
    // Answers 0 for a row outside the table.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)].ID : 0;
}

// The selection is kept by ID, so it still names the same passports after a sort. Rows outside the
// table are ignored without a signal.
void TPasspConfigController::SetRowSelected(int row, bool selected)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    if (selected)
        m_selected.insert(m_rows[std::size_t(row)].ID);
    else
        m_selected.erase(m_rows[std::size_t(row)].ID);
    emit selectionChanged();
    updateActions();
}

} // namespace scopix
