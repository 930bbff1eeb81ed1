#pragma once

// Polling groups: a main-thread timer with a list of value records. Each tick
// copies state, value, kind and time stamp of the passport that each record
// names from the store into the record, between two callbacks of the owner.
// A handle is the group's index in one process-wide list; -1 means no group.

#include "passprecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
namespace scopix {

class TParentPassp;
class TPasspStore;

// Called with the owner's UserData before and after the records are copied.
using TPollProc = std::function<void(quintptr userData)>;

// Below this interval the group's timer is a precise one (the 20 ms fast groups).
constexpr int PrecisePollingInterval = 100;

class TPollingGroup
{
public:
    explicit TPollingGroup(TPasspStore &store);
    ~TPollingGroup();
    TPollingGroup(const TPollingGroup &) = delete;
    TPollingGroup &operator=(const TPollingGroup &) = delete;

    bool Free = false;
    std::unique_ptr<QTimer> Timer;
    // Not owned. Change it through addRecord and clearRecords, which keep the
    // resolved passports beside it.
    std::vector<TPassp *> Records;
    quintptr UserData = 0;
    TPollProc OnBeforePoll;
    TPollProc OnAfterPoll;

    void setInterval(int ms);
    // Timer on or off. Qt fires a 0 ms timer on every pass of the event loop, so
    // a group whose interval is 0 or less stays on without ticking, as a message
    // timer without an interval does, and ticks once it gets one.
    void start();
    void stop();
    void addRecord(TPassp *record);
    void clearRecords();
    // One tick.
    void Poll();

private:
    // The passport a record's head named when it was resolved; nullptr when
    // there was none.
    struct Resolved
    {
        const TParentPassp *passp = nullptr;
        TPasspHead head;
    };

    void arm();
    Resolved resolve(const TPasspHead &head) const;
    void resolveAll();

    std::vector<Resolved> m_resolved; // one per record
    std::uint64_t m_generation = 0;   // the store's, when m_resolved was made
    TPasspStore &m_store;
    bool m_on = false;
    int m_interval = 0;
};

class TPollingGroupList
{
public:
    explicit TPollingGroupList(TPasspStore &store);
    ~TPollingGroupList();
    TPollingGroupList(const TPollingGroupList &) = delete;
    TPollingGroupList &operator=(const TPollingGroupList &) = delete;

    // The list exists from the first passport load until the program ends; while
    // it does not, every operation behaves as for an invalid handle.
    void create();
    void destroy();
    bool exists() const { return m_exists; }

    int CreatePollingGroup(int interval, quintptr userData, TPollProc onBeforePoll,
                           TPollProc onAfterPoll);
    int FreePollingGroup(int handle);
    int ClearPollingGroup(int handle);
    int StopPollingGroup(int handle);
    int StartPollingGroup(int handle);
    // The record's position in the group, or -1 when it is refused.
    int AddParamToPollingGroup(int handle, TPassp *record);
    // Throws std::out_of_range for an invalid handle.
    int SetPollingGroupInterval(int handle, int interval);
    // Throws std::out_of_range for an invalid handle. Cycle time and errors are
    // not measured and stay 0.
    int GetPollingGroupInfo(int handle, int *cycleTimeMs, int *paramCount, int *errorCount) const;
    // Every group's timer off and the groups destroyed; the list stays.
    void freeAll();

    int count() const { return int(m_groups.size()); }
    // nullptr for an invalid handle.
    TPollingGroup *group(int handle) const;

private:
    TPollingGroup &at(int handle) const;

    TPasspStore &m_store;
    bool m_exists = false;
    std::vector<std::unique_ptr<TPollingGroup>> m_groups;
};

// The program's one list, polling the program's store.
TPollingGroupList &PollingGroups();

// The polling API over the program's list.
int CreatePollingGroup(int interval, quintptr userData, TPollProc onBeforePoll,
                       TPollProc onAfterPoll);
int FreePollingGroup(int handle);
int ClearPollingGroup(int handle);
int StopPollingGroup(int handle);
int StartPollingGroup(int handle);
int AddParamToPollingGroup(int handle, TPassp *record);
int SetPollingGroupInterval(int handle, int interval);
int GetPollingGroupInfo(int handle, int *cycleTimeMs, int *paramCount, int *errorCount);
// An immediate poll is not offered: callers go on without it.
int RefreshGroupStub(int handle);
int RefreshNowStub();
// The long text of a record's state; empty for states without one.
QString GetPasspStateText(const TPassp *record);
QString GetPasspStateText(std::uint8_t state);
// Project close: every polling group freed (handles become invalid), then the store.
int FreePassports();

} // namespace scopix
