#pragma once

// Helpers every test may use: waiting on the event loop for a condition.

#include <QTest>

#include <utility>

namespace scopix::test {

// Runs the event loop until done() holds or ms have passed; done()'s last answer.
template <class F> bool WaitFor(F &&done, int ms)
{
    return QTest::qWaitFor(std::forward<F>(done), ms);
}

// Runs the event loop for ms.
inline void Pump(int ms)
{
    QTest::qWait(ms);
}

} // namespace scopix::test
