#pragma once

// The polling part of a mnemo, without any widget: the value records of its
// objects and groups, its two polling groups (normal and fast), the objects
// subscribed to each, the 10 ms refresh that hands new values to them, and
// the history playback worker that writes the records instead of the groups.

#include "mnemoseams.h"
#include "passprecordset.h"

#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace scopix {

class TPollingGroupList;

constexpr int FastPollingPeriod = 20;
constexpr int RefreshPeriod = 10;

class TMnemoPolling
{
public:
    // polling: the polling groups' list; normalPeriod is read when the normal
    // group is made.
    TMnemoPolling(std::function<TPollingGroupList &()> polling, std::function<int()> normalPeriod);
    ~TMnemoPolling();
    TMnemoPolling(const TMnemoPolling &) = delete;
    TMnemoPolling &operator=(const TMnemoPolling &) = delete;

    // The record of the head in the fast or normal group, which is made on
    // first use; an empty registration when no group can be made.
    TPasspRecordSet::TRegistration Register(const TPasspHead &head, bool fast);
    // While set, each registration subscribes the item to its group.
    void SetBinding(TMnemoItem *item) { m_binding = item; }
    TMnemoItem *Binding() const { return m_binding; }
    void RemoveSubscriber(const TMnemoItem *item);

    bool GetValue(const TPassp *record, TPassp &destination) const;
    QString ErrorText(const TPassp *record) const;

    // One tick of the refresh: fast subscribers, then (after onNormalData)
    // the normal ones, each call in its own guard.
    void Tick();
    std::function<void()> onNormalData;

    // Both groups and the refresh on.
    void Start();
    void StopGroup(bool fast);
    void StartGroups();
    void StopRefresh() { m_refresh.stop(); }
    bool RefreshActive() const { return m_refresh.isActive(); }
    // Adjust mode: refresh off, groups stopped and emptied (handles kept),
    // subscribers and records dropped.
    void Clear();
    // Groups freed, subscribers and records dropped.
    void Release();

    int Handle(bool fast) const { return fast ? m_fastGroup : m_normalGroup; }
    int RecordCount() const { return m_records.Count(); }
    std::vector<TPassp *> Records() const { return m_records.Records(); }
    void MarkRecordsUnpolled() { m_records.SetStates(PasspStateNotPolled); }
    const std::vector<TMnemoItem *> &Subscribers(bool fast) const
    {
        return fast ? m_fastSubscribers : m_normalSubscribers;
    }
    // The groups' after-poll callback, and the playback worker's way in.
    void SetNewData(bool fast) { (fast ? m_fastNew : m_normalNew).store(true); }
    bool NewData(bool fast) const { return (fast ? m_fastNew : m_normalNew).load(); }
    void ClearNewData();

    // Playback: the worker, when there is one, writes the records.
    void SetWorker(std::unique_ptr<TPlaybackWorker> worker) { m_worker = std::move(worker); }
    TPlaybackWorker *Worker() const { return m_worker.get(); }
    // Ends the worker (woken at time) before anything it writes goes.
    void StopWorker(TDateTime time);

private:
    void clearSubscribers();

    std::function<TPollingGroupList &()> m_polling;
    std::function<int()> m_normalPeriod;
    TPasspRecordSet m_records;
    int m_normalGroup = -1;
    int m_fastGroup = -1;
    std::atomic<bool> m_normalNew{false};
    std::atomic<bool> m_fastNew{false};
    std::vector<TMnemoItem *> m_normalSubscribers;
    std::vector<TMnemoItem *> m_fastSubscribers;
    std::unordered_set<const TMnemoItem *> m_normalSet, m_fastSet;
    TMnemoItem *m_binding = nullptr;
    TGetPasspFunc m_getPassp;
    TGetPasspErrorTextFunc m_getErrorText;
    QTimer m_refresh;
    std::unique_ptr<TPlaybackWorker> m_worker;
};

} // namespace scopix
