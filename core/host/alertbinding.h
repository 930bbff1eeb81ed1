#pragma once

// Binding to the alarm-client library. The library is looked for only in the
// program's own folder (never on a search path, so no other file of that name
// can be slipped in). Without the library or any of its five entries the
// binding stays unloaded and every call answers -1; nothing is shown.

#include "alertlink.h"

#include <QLibrary>
#include <QObject>
#include <QString>

#include <cstdint>

struct TSXAlarmRecord;

namespace scopix {

class TAlertLink : public QObject
{
    Q_OBJECT
public:
    // The library in the program's folder.
    static QString DefaultPath();

    explicit TAlertLink(const QString &path = DefaultPath(), QObject *parent = nullptr);
    // Calls DEINITIALIZE when loaded, then unloads; errors are ignored.
    ~TAlertLink() override;

    bool Load();
    // True when no library is loaded afterwards.
    bool Unload();
    bool Loaded() const { return m_loaded; }

    int Subscribe(int a, int b, int c, int d);
    // -1 also for a nullptr alarm.
    int AckAlarm(int a, const TSXAlarmRecord *alarm);
    int Unsubscribe(int a, int b);

signals:
    // A notification of the library, always delivered on the thread that owns
    // the binding (the main thread), whichever thread the library called from.
    void alarmNotified(int subscription, int code);

private:
    static void notifyTrampoline(void *user, std::int32_t subscription, std::int32_t code);

    QLibrary m_module;
    bool m_loaded = false;
    TAlertLinkInitialize m_initialize = nullptr;
    TAlertLinkSubscribe m_subscribe = nullptr;
    TAlertLinkAckAlarm m_ackAlarm = nullptr;
    TAlertLinkUnsubscribe m_unsubscribe = nullptr;
    TAlertLinkDeinitialize m_deinitialize = nullptr;
    TAlertLinkSetNotify m_setNotify = nullptr;
};

} // namespace scopix
