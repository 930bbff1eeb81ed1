// A scriptable extension package for the tests. Every call is appended to the
// file $EXTPROBE_LOG as "<name> <call>"; $EXTPROBE_<NAME>_INIT=false makes the
// initialisation fail, $EXTPROBE_<NAME>_KEEPMENU=1 leaves its menu entry
// behind. Built in variants by compile definitions: PROBE_NOTIFY (notify and
// deinit entries), PROBE_PROVIDER (alarm provider), PROBE_TREND, PROBE_PLUGIN
// (a plug-in package: no initialisation entry at all), PROBE_DOCK (docks a
// labelled window of its own into the host's bottom dock site at
// initialisation and deletes it at de-initialisation).

#include "extensionabi.h"
#include "packageabi.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#ifdef PROBE_DOCK
#include "sxhostintf.h"

#include <QLabel>
#include <QPointer>
#endif

#include <array>
#include <cstring>
#include <map>
#include <thread>

namespace {

const QString Name = QStringLiteral(PROBE_NAME);

[[maybe_unused]] QByteArray Env(const char *key)
{
    return qgetenv(("EXTPROBE_" + Name.toUpper().toLatin1() + "_" + key).constData());
}

void Record(const QString &text)
{
    QFile log(QString::fromLocal8Bit(qgetenv("EXTPROBE_LOG")));
    if (log.fileName().isEmpty() || !log.open(QIODevice::Append | QIODevice::Text))
        return;
    log.write((Name + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8());
}

struct TUnloadMark
{
    ~TUnloadMark() { Record(QStringLiteral("unload")); }
} g_unloadMark;

#ifndef PROBE_PLUGIN
QAction *g_menuEntry = nullptr;
#endif

#ifdef PROBE_DOCK
// The site may delete it first (the main window closing).
QPointer<QWidget> g_window;

void DockOwnWindow(TSXControl *Control)
{
    auto *sites = queryInterface<ISXDockSites>(Control);
    ISXDockSite *site = sites ? sites->GetBottomDockSite() : nullptr;
    if (!site) {
        Record(QStringLiteral("dock none"));
        return;
    }
    auto *window = new QLabel(Name + QStringLiteral(": окно расширения в нижней панели"));
    window->setWindowTitle(Name + QStringLiteral(" окно"));
    window->setAlignment(Qt::AlignCenter);
    const bool docked = site->DockWindow(window);
    Record(QStringLiteral("dock %1").arg(docked ? 1 : 0));
    if (docked)
        g_window = window;
    else
        delete window;
}
#endif

#ifdef PROBE_PROVIDER
TSXAlarmCallback g_callback = nullptr;
std::map<unsigned long long, std::array<std::uint8_t, 200>> g_alarms;

unsigned long long Key(const TPasspHead *h)
{
    unsigned long long k = 0;
    std::memcpy(&k, h, sizeof *h);
    return k;
}
#endif

} // namespace

#ifdef PROBE_PLUGIN
SX_PACKAGE_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassFunc, TSXControl *)
{
    return true;
}
#else
SX_PACKAGE_EXPORT bool INITAUTOLOADEDBPL(TSXControl *Control, QMenu *PlugInsMenu,
                                         QMenu *AdjustPlugInsMenu, TSXShortString *Description)
{
    return sx::Guarded(false, [&] {
        Record(QStringLiteral("init host=%1 menus=%2|%3 buffer=%4")
                   .arg(Control ? 1 : 0)
                   .arg(PlugInsMenu ? PlugInsMenu->title() : QStringLiteral("-"),
                        AdjustPlugInsMenu ? AdjustPlugInsMenu->title() : QStringLiteral("-"))
                   .arg(Description->Bytes[0] == 0 && Description->Bytes[255] == 0 ? 0 : 1));
        if (Env("INIT") == "false")
            return false;
        Description->setText(Name + QStringLiteral(" описание"));
        if (PlugInsMenu) {
            g_menuEntry = PlugInsMenu->addAction(Name + QStringLiteral(" command"));
            QObject::connect(g_menuEntry, &QAction::triggered,
                             [] { Record(QStringLiteral("command")); });
        }
#ifdef PROBE_DOCK
        if (Control)
            DockOwnWindow(Control);
#endif
        return true;
    });
}
#endif

#ifdef PROBE_NOTIFY
SX_PACKAGE_EXPORT void NOTIFYAUTOLOADEDBPL(int Code)
{
    sx::Guarded([&] { Record(QStringLiteral("notify %1").arg(Code)); });
}

SX_PACKAGE_EXPORT void DEINITAUTOLOADEDBPL()
{
    sx::Guarded([&] {
        Record(QStringLiteral("deinit"));
        if (Env("KEEPMENU") != "1")
            delete g_menuEntry;
        g_menuEntry = nullptr;
#ifdef PROBE_DOCK
        // Its code leaves with the package: the window may not outlive it.
        delete g_window.data();
#endif
    });
}
#endif

#ifdef PROBE_PROVIDER
SX_PACKAGE_EXPORT bool INITALARMCBPROC(TSXAlarmCallback Callback)
{
    g_callback = Callback;
    Record(QStringLiteral("alarmcb"));
    return true;
}

SX_PACKAGE_EXPORT void GETALLALARMSINITIATION()
{
    Record(QStringLiteral("getall"));
}

SX_PACKAGE_EXPORT const std::uint8_t *GETALARMBYPASSPORT(const TPasspHead *Head)
{
    const auto it = g_alarms.find(Key(Head));
    return it == g_alarms.end() ? nullptr : it->second.data();
}

SX_PACKAGE_EXPORT int SWITCHCHECKBACKPASSPORT(const TPasspHead *Head)
{
    return 1000 + Head->passpID();
}

SX_PACKAGE_EXPORT int CHECKBACKPASSPORT(const TPasspHead *Head, int Value)
{
    return 2000 + Head->passpID() + Value;
}

// Test control: sets the alarm record of a head (active, acknowledged).
SX_PACKAGE_EXPORT void EXTPROBE_SETALARM(const TPasspHead *Head, int Active, int Acked)
{
    auto &record = g_alarms[Key(Head)];
    record.fill(0);
    record[AlarmRecordActiveByte] = std::uint8_t(Active);
    record[AlarmRecordAckedByte] = std::uint8_t(Acked);
}

// Test control: calls the host's callback, from a thread of its own when asked.
SX_PACKAGE_EXPORT void EXTPROBE_FIRE(int Arg, int Foreign)
{
    if (!g_callback)
        return;
    if (Foreign)
        std::thread([Arg] { g_callback(Arg); }).join();
    else
        g_callback(Arg);
}
#endif

#ifdef PROBE_TREND
SX_PACKAGE_EXPORT void SHOWTREND(const TPasspHead *Heads, int Count, int A, int B, int C)
{
    Record(QStringLiteral("trend n=%1 first=%2 %3 %4 %5")
               .arg(Count)
               .arg(Count > 0 ? Heads[0].passpID() : -1)
               .arg(A)
               .arg(B)
               .arg(C));
}
#endif
