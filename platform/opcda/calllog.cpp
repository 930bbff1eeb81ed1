/*
 * Keeps the recorded calls in one process-wide list behind a mutex; readers get copies, so later
 * records do not change what they hold.
 */
#include "calllog.h"

#include <QMutex>

namespace scopix::opcda::CallLog {

namespace {
QMutex g_mutex;
QList<SimCall> g_calls;
// A long-running demo server must not grow without end.
constexpr qsizetype kMaxCalls = 100000;
} // namespace

void record(const SimCall &call)
{
    QMutexLocker lock(&g_mutex);
    // At 100000 entries the oldest 50000 go at once, so the costly shift is rare and the order is
    // kept.
    if (g_calls.size() >= kMaxCalls)
        g_calls.remove(0, kMaxCalls / 2);
    g_calls.append(call);
}

QList<SimCall> calls()
{
    QMutexLocker lock(&g_mutex);
    return g_calls;
}

QList<SimCall> calls(const QString &method)
{
    QMutexLocker lock(&g_mutex);
    QList<SimCall> out;
    for (const auto &c : g_calls)
        if (c.method == method)
            out.append(c);
    return out;
}

void clear()
{
    QMutexLocker lock(&g_mutex);
    g_calls.clear();
}

} // namespace scopix::opcda::CallLog
