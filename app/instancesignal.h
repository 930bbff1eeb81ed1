/*
 * Answers the start-up's questions about other running instances by passing them to one
 * SingleInstance. createMutex both takes the lock and starts listening, so registerMessage has
 * nothing left to do and just reports success.
 */
#pragma once

// The start-up's single-instance mutex and message over the platform layer.

#include "singleinstance.h"
#include "startup.h"

namespace scopix {

class LocalInstanceSignal : public InstanceSignal
{
public:
    bool createMutex(QString *note) override
    {
        switch (m_instance.acquire()) {
        case SingleInstance::LockResult::AlreadyExists:
            return false;
        case SingleInstance::LockResult::Failed:
            // Counted as the first instance, so that no start ends silently.
            *note = QStringLiteral("Не удалось создать блокировку единственного экземпляра (") +
                    m_instance.lockError() + QLatin1Char(')');
            break;
        default:
            break;
        }
        // listen() stands first in the condition, so it runs even after a failed lock. note keeps
        // the earlier failure, and neither failure changes the result: the start goes on as the
        // first instance.
        if (!m_instance.listen() && note->isEmpty())
            *note = QStringLiteral("Не удалось принять сообщения других экземпляров (") +
                    m_instance.listenError() + QLatin1Char(')');
        return true;
    }
    bool registerMessage() override { return true; }
    void postMessage(int wParam, int lParam) override { m_instance.sendMessage(wParam, lParam); }
    void onMessage(std::function<void(int, int)> handler) override
    {
        QObject::connect(&m_instance, &SingleInstance::messageReceived, &m_instance,
                         [handler](int w, int l) { handler(w, l); });
    }
    void closeMutex() override { m_instance.release(); }

private:
    SingleInstance m_instance;
};

} // namespace scopix
