#include "application.h"
#include "hooks.h"
#include "hostwiring.h"
#include "instancesignal.h"
#include "log.h"
#include "mnemo.h"
#include "registry.h"
#include "shellwindows.h"
#include "startup.h"
#include "switches.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

using namespace scopix;

namespace {

// For whole-process checks: closes the main window the given number of
// milliseconds after the start, as a user would.
void CloseAfterStartWhenAsked()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("SCOPIX_CLOSE_AFTER_MS", &ok);
    if (!ok || ms < 0)
        return;
    // The window refuses to close before the project has opened, as it would
    // for a user; the close is asked again until it is taken.
    auto *retry = new QTimer(QCoreApplication::instance());
    QObject::connect(retry, &QTimer::timeout, retry, [retry] {
        retry->setInterval(100);
        QMainWindow *main = Process().windows.main;
        if (!main || main->close())
            retry->stop();
    });
    retry->start(ms);
}

} // namespace

int main(int argc, char **argv)
{
    SetUpMnemoPainting();
    // The application object comes first: the steps below create timers,
    // sounds and windows, which need it.
    TScopixApplication app(argc, argv);
    SetProcessSwitches(ParseSwitches(QCoreApplication::arguments().mid(1)));

    Registry registry;
    LocalInstanceSignal instance;
    Sounds sounds;
    InitDeinit initDeinit(registry, instance, sounds);
    SetMainWindowsFactory([&registry] { return CreateShellWindows(registry); });
    RegisterHostWiring();
    AddHookStartSteps();

    // The order of the program's life, spelled out: C++ static initialisation
    // would not keep it. Each started step is finalised in reverse order, also
    // when a later one ends the start early.
    const QList<LifeStep> life = {
        PhaseStep("module lists", StartPhase::Modules),
        {"start-up steps", [&] { return initDeinit.start(); }, [&] { initDeinit.finish(); }},
        {"shared objects",
         [] {
             CreateSharedObjects();
             return 0;
         },
         [] { FreeSharedObjects(); }},
        PhaseStep("shared objects of the modules", StartPhase::Shared),
        {"log",
         [&] {
             OpenProcessLog(registry);
             return 0;
         },
         [&] { CloseProcessLog(registry); }},
        {"main windows", [&] { return CreateMainWindows(registry); }, [] { DestroyMainWindows(); }},
        PhaseStep("windows of the modules", StartPhase::Windows),
        {"test close",
         [] {
             CloseAfterStartWhenAsked();
             return 0;
         },
         nullptr},
    };
    return RunLife(app, life);
}
