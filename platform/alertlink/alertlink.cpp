// Our alarm-client library. It keeps subscriptions in memory: SUBSCRIBE answers
// a new subscription number (A is the subscriber's own tag), ACKALARM reports
// the acknowledgement to every subscription of tag A through the notify
// callback, from a worker thread as a real alarm server's client would, and
// UNSUBSCRIBE(subscription, tag) ends one. Results: 0 or a positive number for
// success, -2 for an unknown subscription, -3 for a missing record.

#include "alertlink.h"

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#define ALERTLINK_EXPORT extern "C" __attribute__((visibility("default")))

namespace scopix {

namespace {

struct State
{
    std::mutex lock;
    std::map<std::int32_t, std::int32_t> subscriptions; // number -> tag
    std::int32_t next = 1;
    TAlertLinkNotify notify = nullptr;
    void *user = nullptr;
    std::vector<std::thread> workers;
};

State &state()
{
    static State s;
    return s;
}

void joinWorkers()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard g(state().lock);
        workers.swap(state().workers);
    }
    for (auto &t : workers) {
        if (t.get_id() == std::this_thread::get_id())
            t.detach(); // called from a report itself: it ends on its own
        else
            t.join();
    }
}

} // namespace

#ifndef ALERTLINK_WITHOUT_INITIALIZE
ALERTLINK_EXPORT std::int32_t INITIALIZE()
{
    return 0;
}
#endif

ALERTLINK_EXPORT std::int32_t SUBSCRIBE(std::int32_t a, std::int32_t, std::int32_t, std::int32_t)
{
    std::lock_guard g(state().lock);
    const std::int32_t number = state().next++;
    state().subscriptions[number] = a;
    return number;
}

ALERTLINK_EXPORT std::int32_t ACKALARM(std::int32_t a, const TAlertLinkAlarm *alarm)
{
    if (!alarm)
        return -3;
    // Earlier reports are done or nearly so; an unjoined thread would keep its
    // stack for the life of the program, one per acknowledgement.
    joinWorkers();
    std::lock_guard g(state().lock);
    std::vector<std::int32_t> targets;
    for (const auto &[number, tag] : state().subscriptions)
        if (tag == a)
            targets.push_back(number);
    if (targets.empty())
        return -2;
    if (state().notify) {
        const TAlertLinkNotify notify = state().notify;
        void *user = state().user;
        const std::int32_t code = alarm->Code;
        state().workers.emplace_back([notify, user, targets, code] {
            for (std::int32_t number : targets)
                notify(user, number, code);
        });
    }
    return static_cast<std::int32_t>(targets.size());
}

ALERTLINK_EXPORT std::int32_t UNSUBSCRIBE(std::int32_t a, std::int32_t b)
{
    std::lock_guard g(state().lock);
    auto it = state().subscriptions.find(a);
    if (it == state().subscriptions.end() || it->second != b)
        return -2;
    state().subscriptions.erase(it);
    return 0;
}

ALERTLINK_EXPORT std::int32_t SETNOTIFY(TAlertLinkNotify notify, void *user)
{
    {
        std::lock_guard g(state().lock);
        state().notify = notify;
        state().user = user;
    }
    // Replaced first, then waited for: no report started before or during this
    // call reaches the old receiver after it returns.
    joinWorkers();
    return 0;
}

ALERTLINK_EXPORT std::int32_t DEINITIALIZE()
{
    {
        std::lock_guard g(state().lock);
        state().subscriptions.clear();
        state().notify = nullptr;
        state().user = nullptr;
    }
    joinWorkers();
    return 0;
}

} // namespace scopix
