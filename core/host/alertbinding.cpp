/*
 * Loads the alarm-client library at run time and forwards calls to it through function pointers
 * resolved by name. The constructor loads and the destructor shuts the library down; in between,
 * m_loaded decides whether a call is forwarded or answered with -1. Notifications come back
 * through a static function that posts them to the object's own thread as a Qt signal.
 */
#include "alertbinding.h"

#include "sxhostintf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

namespace scopix {

QString TAlertLink::DefaultPath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QString::fromLatin1(AlertLinkFileName));
}

TAlertLink::TAlertLink(const QString &path, QObject *parent) : QObject(parent)
{
    // An absolute path: QLibrary then loads that file and searches nowhere else.
    m_module.setFileName(QFileInfo(path).absoluteFilePath());
    Load();
}

TAlertLink::~TAlertLink()
{
    try {
        if (m_loaded) {
            // Withdrawn before the shutdown call, because Load gave the library this object's
            // address.
            if (m_setNotify)
                m_setNotify(nullptr, nullptr);
            m_deinitialize();
        }
        Unload();
    } catch (...) {
    }
}

bool TAlertLink::Load()
{
    m_loaded = false;
    if (!QFileInfo::exists(m_module.fileName()) || !m_module.load())
        return false;
    auto resolve = [this](const char *name) { return m_module.resolve(name); };
    m_initialize = reinterpret_cast<TAlertLinkInitialize>(resolve(AlertLinkEntryInitialize));
    m_subscribe = reinterpret_cast<TAlertLinkSubscribe>(resolve(AlertLinkEntrySubscribe));
    m_ackAlarm = reinterpret_cast<TAlertLinkAckAlarm>(resolve(AlertLinkEntryAckAlarm));
    m_unsubscribe = reinterpret_cast<TAlertLinkUnsubscribe>(resolve(AlertLinkEntryUnsubscribe));
    m_deinitialize = reinterpret_cast<TAlertLinkDeinitialize>(resolve(AlertLinkEntryDeinitialize));
    if (!m_initialize || !m_subscribe || !m_ackAlarm || !m_unsubscribe || !m_deinitialize)
        return false; // stays loaded until Unload
    // An optional entry: without it the binding still counts as loaded, but alarmNotified is never
    // emitted.
    m_setNotify = reinterpret_cast<TAlertLinkSetNotify>(resolve(AlertLinkEntrySetNotify));
    if (m_setNotify)
        m_setNotify(&TAlertLink::notifyTrampoline, this);
    m_loaded = true;
    return true;
}

bool TAlertLink::Unload()
{
    m_loaded = false;
    // A failed unload keeps the pointers, yet m_loaded is already false, so later calls answer -1
    // instead of using them.
    if (m_module.isLoaded() && !m_module.unload())
        return false;
    m_initialize = nullptr;
    m_subscribe = nullptr;
    m_ackAlarm = nullptr;
    m_unsubscribe = nullptr;
    m_deinitialize = nullptr;
    m_setNotify = nullptr;
    return !m_module.isLoaded();
}

int TAlertLink::Subscribe(int a, int b, int c, int d)
{
    return m_loaded ? m_subscribe(a, b, c, d) : -1;
}

int TAlertLink::AckAlarm(int a, const TSXAlarmRecord *alarm)
{
    if (!m_loaded || !alarm)
        return -1;
    // Named locals on purpose: the record holds bare pointers into these UTF-8 buffers, which must
    // live until the library call returns.
    const QByteArray text1 = alarm->Text1.toUtf8();
    const QByteArray text2 = alarm->Text2.toUtf8();
    const TAlertLinkAlarm record{alarm->Code, text1.constData(), text2.constData()};
    return m_ackAlarm(a, &record);
}

int TAlertLink::Unsubscribe(int a, int b)
{
    return m_loaded ? m_unsubscribe(a, b) : -1;
}

void TAlertLink::notifyTrampoline(void *user, std::int32_t subscription, std::int32_t code)
{
    // user is the this pointer that Load registered with the library.
    auto *self = static_cast<TAlertLink *>(user);
    // Queued: the signal is emitted by the binding's own thread's event loop.
    QMetaObject::invokeMethod(
        self, [self, subscription, code] { emit self->alarmNotified(subscription, code); },
        Qt::QueuedConnection);
}

} // namespace scopix
