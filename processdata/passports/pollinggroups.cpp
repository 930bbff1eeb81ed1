/*
 * Copies passport states and values from a store into caller-owned records on main-thread timers,
 * and gives out integer handles for the groups that do it. A handle is an index into the list, so
 * a freed group stays in its slot, flagged, until a later create takes it again. Each group caches
 * the passports its records name and looks them up again when the store's generation, the number
 * of records or a record's head no longer matches. The free functions near the end forward to one
 * process-wide list, which must be created before it accepts groups.
 */
#include "pollinggroups.h"

#include "passpstore.h"

#include <QTimer>

#include <cstring>
#include <stdexcept>

namespace scopix {

TPollingGroup::TPollingGroup(TPasspStore &store) : Timer(std::make_unique<QTimer>()), m_store(store)
{
    // The bare this is good for as long as the connection lasts, as the group owns the timer and
    // cannot be copied.
    QObject::connect(Timer.get(), &QTimer::timeout, [this] { Poll(); });
}

// Defined here because the header only declares QTimer, and unique_ptr needs the complete type to
// delete it.
TPollingGroup::~TPollingGroup() = default;

void TPollingGroup::setInterval(int ms)
{
    // An interval of 0 or less is remembered but not given to the timer; arm() then stops it. 20
    // ms gives a precise timer, 100 ms already a coarse one.
    m_interval = ms;
    if (ms > 0) {
        Timer->setTimerType(ms < PrecisePollingInterval ? Qt::PreciseTimer : Qt::CoarseTimer);
        Timer->setInterval(ms);
    }
    arm();
}

void TPollingGroup::start()
{
    m_on = true;
    arm();
}

void TPollingGroup::stop()
{
    m_on = false;
    arm();
}

void TPollingGroup::arm()
{
    // A timer that already runs is left alone, since QTimer::start() would begin its period anew
    // at each repeated start.
    if (!m_on || m_interval <= 0)
        Timer->stop();
    else if (!Timer->isActive())
        Timer->start();
}

void TPollingGroup::addRecord(TPassp *record)
{
    // The first record dates the cache. Later ones leave the generation as it is, so a store
    // change between two additions still makes Poll() resolve everything.
    if (Records.empty()) {
        m_resolved.clear();
        m_generation = TPasspStore::Generation();
    }
    // If Records was changed directly, a new entry would land at the wrong index. The cache then
    // stays short, and the differing sizes make Poll() rebuild it.
    const bool inStep = m_resolved.size() == Records.size();
    Records.push_back(record);
    if (inStep)
        m_resolved.push_back(record ? resolve(record->Head) : Resolved{});
}

void TPollingGroup::clearRecords()
{
    Records.clear();
    m_resolved.clear();
}

TPollingGroup::Resolved TPollingGroup::resolve(const TPasspHead &head) const
{
    // The head is kept even when no passport is found, so a missing one is not searched for again
    // on every tick.
    Resolved r;
    r.head = head;
    if (head.PasspType == PasspTypeAnalog)
        r.passp = m_store.GetAnalogPassp(head.GroupID, head.passpID());
    else if (head.PasspType == PasspTypeDigit)
        r.passp = m_store.GetDigitPassp(head.GroupID, head.passpID());
    return r;
}

void TPollingGroup::resolveAll()
{
    m_resolved.resize(Records.size());
    for (std::size_t i = 0; i < Records.size(); ++i)
        m_resolved[i] = Records[i] ? resolve(Records[i]->Head) : Resolved{};
    m_generation = TPasspStore::Generation();
}

void TPollingGroup::Poll()
{
    if (Records.empty())
        return;
    // Runs before the cache is checked, so records, heads or passports changed by the callback
    // count in this same tick. An empty group calls neither callback.
    if (OnBeforePoll)
        OnBeforePoll(UserData);
    // Passports are looked up only when the store changed since they were
    // resolved, or when an owner gave its record another head.
    if (m_generation != TPasspStore::Generation() || m_resolved.size() != Records.size())
        resolveAll();
    for (std::size_t i = 0; i < Records.size(); ++i) {
        TPassp *rec = Records[i];
        if (!rec)
            continue;
        TPasspHead &head = rec->Head;
        const bool analog = head.PasspType == PasspTypeAnalog;
        if (!analog && head.PasspType != PasspTypeDigit) {
            // A head of neither kind is reset, and the value bytes stay as they are. Kind 3 leads
            // into this branch again on the next tick.
            rec->State = PasspStateNoConnection;
            rec->setTimestamp(0);
            head.PasspType = 3;
            head.GroupID = 0;
            head.setPasspID(0);
            continue;
        }
        Resolved &r = m_resolved[i];
        // Catches an owner that gave its record another head; only this entry is looked up again.
        if (!(r.head == head))
            r = resolve(head);
        const TParentPassp *p = r.passp;
        // The state is passed on even when the value is not, so the owner can tell why it was
        // cleared.
        rec->State = p ? p->State : std::uint8_t(PasspStateNoConnection);
        if (!p || p->State > PasspStateLastCopied) {
            // Value and time stamp are cleared; the kind stays.
            rec->setTimestamp(0);
            if (analog)
                rec->setAnalogValue(0.0f);
            else
                rec->ValueBytes[0] = 0;
            continue;
        }
        if (analog) {
            // The cast holds because resolve() chose the passport list by the same kind.
            rec->setAnalogValue(static_cast<const TAnalogParamInfo *>(p)->Value);
            rec->ValueKind = PasspTypeAnalog;
        } else {
            rec->ValueBytes[0] = static_cast<const TDigitParamInfo *>(p)->Value;
            rec->ValueKind = PasspTypeDigit;
        }
        rec->setTimestamp(p->Timestamp);
    }
    if (OnAfterPoll)
        OnAfterPoll(UserData);
}

TPollingGroupList::TPollingGroupList(TPasspStore &store) : m_store(store)
{
}

TPollingGroupList::~TPollingGroupList() = default;

void TPollingGroupList::create()
{
    m_exists = true;
}

void TPollingGroupList::destroy()
{
    freeAll();
    m_exists = false;
}

TPollingGroup *TPollingGroupList::group(int handle) const
{
    // Only the list's existence and the index range are tested; a slot flagged Free still yields
    // its group.
    if (!m_exists || handle < 0 || handle >= int(m_groups.size()))
        return nullptr;
    return m_groups[handle].get();
}

TPollingGroup &TPollingGroupList::at(int handle) const
{
    TPollingGroup *g = group(handle);
    if (!g)
        throw std::out_of_range("polling group handle " + std::to_string(handle) +
                                " out of bounds");
    return *g;
}

int TPollingGroupList::CreatePollingGroup(int interval, quintptr userData, TPollProc onBeforePoll,
                                          TPollProc onAfterPoll)
{
    if (!m_exists)
        return -1;
    int handle = -1;
    // The lowest free slot wins: with slots 0 to 2 and slot 1 free, the new handle is 1.
    for (int i = 0; i < int(m_groups.size()); ++i) {
        if (m_groups[i]->Free) {
            handle = i;
            break;
        }
    }
    TPollingGroup *g;
    if (handle >= 0) {
        // A reused slot keeps its timer off until its owner starts it.
        g = m_groups[handle].get();
        g->clearRecords();
        g->OnBeforePoll = nullptr;
        g->OnAfterPoll = nullptr;
    } else {
        m_groups.push_back(std::make_unique<TPollingGroup>(m_store));
        handle = int(m_groups.size()) - 1;
        g = m_groups.back().get();
        // The interval is still 0 here, so this only switches the group on; setInterval() below
        // starts the timer.
        g->start();
    }
    g->Free = false;
    g->setInterval(interval);
    g->OnBeforePoll = std::move(onBeforePoll);
    g->OnAfterPoll = std::move(onAfterPoll);
    g->UserData = userData;
    return handle;
}

int TPollingGroupList::FreePollingGroup(int handle)
{
    if (TPollingGroup *g = group(handle)) {
        g->stop();
        // The group object stays in the list, as erasing it would shift every higher handle.
        g->Free = true;
        // The owners free their records after this; keep no pointers to them.
        g->clearRecords();
    }
    return 0;
}

int TPollingGroupList::ClearPollingGroup(int handle)
{
    if (TPollingGroup *g = group(handle)) {
        g->clearRecords();
        // Clearing also stops the group, so its owner has to start it again after refilling it.
        g->stop();
    }
    return 0;
}

int TPollingGroupList::StopPollingGroup(int handle)
{
    if (TPollingGroup *g = group(handle))
        g->stop();
    return 0;
}

int TPollingGroupList::StartPollingGroup(int handle)
{
    if (TPollingGroup *g = group(handle))
        g->start();
    return 0;
}

int TPollingGroupList::AddParamToPollingGroup(int handle, TPassp *record)
{
    if (!record)
        return -1;
    // Set before any check, so that a refused record shows no connection instead of an old state.
    record->State = PasspStateNoConnection;
    const TPasspHead &head = record->Head;
    if (head.GroupID == 0)
        return -1;
    record->ValueKind = head.PasspType;
    TPollingGroup *g = group(handle);
    if (!g || !m_store.PasspExists(head.GroupID, head.passpID(), head.PasspType))
        return -1;
    g->addRecord(record);
    return int(g->Records.size()) - 1;
}

int TPollingGroupList::SetPollingGroupInterval(int handle, int interval)
{
    // Looked up first, so an invalid handle throws even when the interval is one that would be
    // ignored.
    TPollingGroup &g = at(handle);
    if (interval > 0)
        g.setInterval(interval);
    return 0;
}

int TPollingGroupList::GetPollingGroupInfo(int handle, int *cycleTimeMs, int *paramCount,
                                           int *errorCount) const
{
    const TPollingGroup &g = at(handle);
    if (cycleTimeMs)
        *cycleTimeMs = 0;
    if (paramCount)
        *paramCount = int(g.Records.size());
    if (errorCount)
        *errorCount = 0;
    return 0;
}

void TPollingGroupList::freeAll()
{
    while (!m_groups.empty()) {
        // Each group leaves the list before it is stopped and destroyed, so no handle can reach
        // one that is half gone.
        std::unique_ptr<TPollingGroup> g = std::move(m_groups.back());
        m_groups.pop_back();
        g->stop();
        g->clearRecords();
    }
}

TPollingGroupList &PollingGroups()
{
    static TPollingGroupList list(PasspStore());
    return list;
}

int CreatePollingGroup(int interval, quintptr userData, TPollProc onBeforePoll,
                       TPollProc onAfterPoll)
{
    return PollingGroups().CreatePollingGroup(interval, userData, std::move(onBeforePoll),
                                              std::move(onAfterPoll));
}

int FreePollingGroup(int handle)
{
    return PollingGroups().FreePollingGroup(handle);
}

int ClearPollingGroup(int handle)
{
    return PollingGroups().ClearPollingGroup(handle);
}

int StopPollingGroup(int handle)
{
    return PollingGroups().StopPollingGroup(handle);
}

int StartPollingGroup(int handle)
{
    return PollingGroups().StartPollingGroup(handle);
}

int AddParamToPollingGroup(int handle, TPassp *record)
{
    return PollingGroups().AddParamToPollingGroup(handle, record);
}

int SetPollingGroupInterval(int handle, int interval)
{
    return PollingGroups().SetPollingGroupInterval(handle, interval);
}

int GetPollingGroupInfo(int handle, int *cycleTimeMs, int *paramCount, int *errorCount)
{
    return PollingGroups().GetPollingGroupInfo(handle, cycleTimeMs, paramCount, errorCount);
}

int RefreshGroupStub(int handle)
{
    Q_UNUSED(handle);
    return -1;
}

int RefreshNowStub()
{
    return -1;
}

QString GetPasspStateText(std::uint8_t state)
{
    switch (state) {
    case PasspStateNormal:
        return QStringLiteral("Нормальная работа тега");
    case PasspStatePreAlarmMin:
        return QStringLiteral("Значение тега в зоне предаварийного минимума");
    case PasspStatePreAlarmMax:
        return QStringLiteral("Значение тега в зоне предаварийного максимума");
    case PasspStateAlarmMin:
        return QStringLiteral("Значение тега в зоне аварийного минимума");
    case PasspStateAlarmMax:
        return QStringLiteral("Значение тега в зоне аварийного максимума");
    case PasspStateNoConnection:
        return QStringLiteral("Нет связи с сервером");
    case PasspStateBadValue:
        return QStringLiteral("Недостоверное значение тега");
    case PasspStateQuadraticError:
        return QStringLiteral("Ошибка при пересчете значений по квадратичной шкале");
    case PasspStateItemNotAdded:
        return QStringLiteral("Ошибка при добавлении тега в группу опроса");
    default:
        return QString();
    }
}

QString GetPasspStateText(const TPassp *record)
{
    return record ? GetPasspStateText(record->State) : QString();
}

int FreePassports()
{
    // Groups go first because their caches point at passports that the store is about to free.
    PollingGroups().freeAll();
    PasspStore().FreePasspStore();
    return 0;
}

} // namespace scopix
