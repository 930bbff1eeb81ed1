#pragma once

// The life of the process: the ordered start-up before any window, the main
// windows, and the shut-down that unwinds only what was started.

#include "switches.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QApplication;
class QColorDialog;
class QDomDocument;
class QFileDialog;
class QFontDialog;
class QMainWindow;
class QRecursiveMutex;
class QWidget;

namespace scopix {

class Registry;

enum ExitCode : int {
    ExitNormal = 0,
    ExitNoCriticalSection = 2,
    ExitSecondInstance = 3,
    ExitProjectNotOpened = 5,
    ExitNoXmlEngine = 10,
};

inline const QString UniqueMutexName = QStringLiteral("_ScopixOPC_Unique_Mutex_");
inline const QString UniqueMessageName = QStringLiteral("_ScopixOPC_Unique_Message_");
inline constexpr int UniqueMessageParam = 29;

// The single-instance mutex and message as the start-up needs them.
class InstanceSignal
{
public:
    virtual ~InstanceSignal() = default;
    // The mutex: true when this is the first instance. A problem worth a log line goes to note.
    virtual bool createMutex(QString *note) = 0;
    // The message: false when it could not be registered (nothing is sent then).
    virtual bool registerMessage() = 0;
    virtual void postMessage(int wParam, int lParam) = 0;
    virtual void onMessage(std::function<void(int, int)> handler) = 0;
    virtual void closeMutex() = 0;
};

// The four main windows; the shell makes the real ones.
struct MainWindows
{
    QMainWindow *main = nullptr;
    QWidget *projectTree = nullptr;
    QWidget *objectPalette = nullptr;
    QWidget *objectsTree = nullptr;
};

// Process-wide objects of the start-up, main thread only.
struct ProcessState
{
    bool firstInstance = false;
    QString mutexNote; // why the mutex could not be made, for the log
    bool messageRegistered = false;
    bool soundsOn = false;
    QString helpFile;
    QRecursiveMutex *criticalSection = nullptr; // for outside users of the host services
    QPointer<QWidget> splash;
    bool showMainWindowAtStart = true; // false while a splash waits for the project
    QColorDialog *colorDialog = nullptr;
    QFontDialog *fontDialog = nullptr;
    QFileDialog *openDialog = nullptr;
    QFileDialog *pictureOpenDialog = nullptr;
    QDomDocument *viewSettings = nullptr;
    QStringList mnemoHistory;
    MainWindows windows;
};
ProcessState &Process();

// Where later modules plug their start-up work in, each phase in the order of registration.
enum class StartPhase {
    Modules, // before the start-up steps: lists, host control object, class lists
    Hooks,   // last start-up step: user-rights and journal hooks
    Shared,  // with the shared dialogs and documents
    Windows, // after the main windows exist, before the loop
};

struct StartStep
{
    QString name;
    // A non-zero result ends the start with that exit code.
    std::function<int()> init;
    std::function<void()> fini;
};

void AddStartStep(StartPhase phase, StartStep step);
// Forgets every added step (tests).
void ClearStartSteps();
void SetMainWindowsFactory(std::function<MainWindows()> factory);
void SetSplashFactory(std::function<QWidget *()> factory);

// Ends the message loop with the given exit code; shut-down runs as usual.
void EndProcess(int exitCode);

// Asks the running instance to come forward (both parameters 29), when the
// start-up registered the message; nothing outside the start-up's life.
void PostUniqueMessage();

// Start and finish sounds from the program's resources; silent without a device.
class Sounds
{
public:
    virtual ~Sounds() = default;
    virtual void play(const QString &name); // "StartSound", "FinishSound"
    // Lets a started sound be heard before the process ends: at most about half a second.
    virtual void waitForFinish();
};

// The start-up steps and their finalisation (one module: on an early exit
// its finalisation runs too). Parts that a test replaces are virtual.
class InitDeinit
{
public:
    InitDeinit(Registry &registry, InstanceSignal &instance, Sounds &sounds);
    virtual ~InitDeinit() = default;

    // Runs the steps in order; a non-zero result is the exit code.
    int start();
    void finish();

protected:
    virtual bool createCriticalSection(QString *error);
    virtual bool testXmlEngine(QString *error);
    virtual void setHighPriority();

private:
    Registry &m_registry;
    InstanceSignal &m_instance;
    Sounds &m_sounds;
    bool m_mutexCreated = false;
    bool m_hooksStarted = false;
};

// The shared objects: dialogs, view-settings document, cursors, mnemo history.
void CreateSharedObjects();
void FreeSharedObjects();
// Opens and closes the log with its settings.
void OpenProcessLog(Registry &registry);
void CloseProcessLog(Registry &registry);

// Creates the main windows (the shell's, or plain stand-ins) and shows them.
int CreateMainWindows(Registry &registry);
void DestroyMainWindows();

// One step of main()'s explicit list.
struct LifeStep
{
    const char *name;
    std::function<int()> init;
    std::function<void()> fini;
};

// Runs the steps in order; every step whose init ran is finalised in reverse
// order, also when a later one ended the start. Between start and finish the
// message loop runs. Returns the process's exit code.
int RunLife(QApplication &app, const QList<LifeStep> &steps);

// The later modules' steps of one phase as one life step.
LifeStep PhaseStep(const char *name, StartPhase phase);

} // namespace scopix
