/*
 * Carries the process from its first checks to its exit code. RunLife drives a list of life steps,
 * and the other functions supply the work: InitDeinit handles the instance check, settings and
 * sounds, and the free functions handle the log, shared dialogs and windows. They pass results on
 * through the one ProcessState, so order counts: start() leaves a mutex note there, for example,
 * and OpenProcessLog logs it later. Steps and factories of other modules must be registered before
 * the phase or function that reads them runs.
 */
#include "startup.h"

#include "cursors.h"
#include "localenames.h"
#include "log.h"
#include "projectfile.h"
#include "registry.h"
#include "registrykey.h"
#include "settings.h"
#include "sxforms.h"
#include "sysservices.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QDockWidget>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QImageReader>
#include <QMainWindow>
#include <QMap>
#include <QRecursiveMutex>
#include <QSoundEffect>
#include <QTimer>

#include <exception>

namespace scopix {

namespace {

// Built on first use, so a step can be added even while static objects of other files are still
// being constructed.
QMap<StartPhase, QList<StartStep>> &Phases()
{
    static QMap<StartPhase, QList<StartStep>> phases;
    return phases;
}

std::function<MainWindows()> &WindowsFactory()
{
    static std::function<MainWindows()> factory;
    return factory;
}

std::function<QWidget *()> &SplashFactory()
{
    static std::function<QWidget *()> factory;
    return factory;
}

// Runs a phase's steps; the ones started are remembered for the unwinding.
struct PhaseRun
{
    QList<StartStep> started;

    // A step is remembered before it runs, so one that fails is finalised too. With steps A, B and
    // C where B returns 3, started holds A and B, C never runs and 3 is returned.
    int init(StartPhase phase)
    {
        // value() gives a copy, so a step that registers another one does not disturb this loop;
        // the new step is not run in this pass.
        for (const StartStep &step : Phases().value(phase)) {
            started.append(step);
            const int code = step.init ? step.init() : 0;
            if (code != 0)
                return code;
        }
        return 0;
    }
    // Goes backwards so that a step can still rely on what earlier ones set up. The list is
    // cleared at the end, which makes a second call do nothing.
    void fini()
    {
        for (auto it = started.crbegin(); it != started.crend(); ++it)
            if (it->fini)
                it->fini();
        started.clear();
    }
};

// Shared by start() and finish(), so the same list of started hooks is unwound. Other phases get a
// run of their own from PhaseStep.
PhaseRun &Hooks()
{
    static PhaseRun run;
    return run;
}

// The start-up's signal while its steps are in force, for later posts.
InstanceSignal *g_instanceSignal = nullptr;

// Makes one filter entry out of what Qt can read here: the formats png and jpg give "*.png *.jpg"
// inside the brackets.
QString PictureFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Все изображения (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

ProcessState &Process()
{
    static ProcessState state;
    return state;
}

void AddStartStep(StartPhase phase, StartStep step)
{
    Phases()[phase].append(std::move(step));
}

// Steps already started are copies held by their PhaseRun, so their finalisation still runs after
// this.
void ClearStartSteps()
{
    Phases().clear();
}

void SetMainWindowsFactory(std::function<MainWindows()> factory)
{
    WindowsFactory() = std::move(factory);
}

void SetSplashFactory(std::function<QWidget *()> factory)
{
    SplashFactory() = std::move(factory);
}

void PostUniqueMessage()
{
    if (g_instanceSignal && Process().messageRegistered)
        g_instanceSignal->postMessage(UniqueMessageParam, UniqueMessageParam);
}

// Works only while the event loop runs, because exec() starts afresh. A start step ends the start
// through its return value instead.
void EndProcess(int exitCode)
{
    QCoreApplication::exit(exitCode);
}

namespace {
// Started with the last sound: the finish sound's wait counts from there.
QElapsedTimer &LastSoundStart()
{
    static QElapsedTimer timer;
    return timer;
}
constexpr qint64 FinishSoundMs = 457;
} // namespace

// The clock restarts on each call, even when the sound is already playing.
void Sounds::play(const QString &name)
{
    LastSoundStart().start();
    static QMap<QString, QSoundEffect *> effects;
    // A reference to the map's own slot: a new name gives a null slot, and the assignment below
    // fills it for later calls.
    QSoundEffect *&effect = effects[name];
    if (!effect) {
        // The application object is the parent and owns the effect, so nothing here deletes it.
        effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl(QStringLiteral("qrc:/sounds/") + name + QStringLiteral(".wav")));
    }
    // A sound that plays is not cut off; a missing device stays silent.
    if (!effect->isPlaying())
        effect->play();
}

void Sounds::waitForFinish()
{
    // The settings were written meanwhile: wait only for what is left of the sound.
    const QElapsedTimer &started = LastSoundStart();
    // If 200 ms have passed since play(), 257 ms are left; after 457 ms or more there is no wait.
    // The timer is invalid when no sound was ever started.
    const qint64 left = started.isValid() ? FinishSoundMs - started.elapsed() : 0;
    if (left <= 0)
        return;
    // A nested loop instead of a sleep, so events are still handled while the sound plays out.
    QEventLoop loop;
    QTimer::singleShot(int(left), &loop, &QEventLoop::quit);
    loop.exec();
}

InitDeinit::InitDeinit(Registry &registry, InstanceSignal &instance, Sounds &sounds)
    : m_registry(registry), m_instance(instance), m_sounds(sounds)
{
}

// Fills error only on failure, which start() turns into ExitNoCriticalSection. The mutex belongs
// to ProcessState until finish() deletes it.
bool InitDeinit::createCriticalSection(QString *error)
{
    try {
        Process().criticalSection = new QRecursiveMutex;
        return true;
    } catch (const std::exception &e) {
        *error = QString::fromLocal8Bit(e.what());
        return false;
    }
}

// A trial parse: both the parser's result and the root tag must be right, otherwise start() gives
// up with ExitNoXmlEngine.
bool InitDeinit::testXmlEngine(QString *error)
{
    QDomDocument doc;
    const auto result = doc.setContent(QByteArrayLiteral("<?xml version=\"1.0\"?><test/>"));
    if (result && doc.documentElement().tagName() == QLatin1String("test"))
        return true;
    *error = QStringLiteral("документ XML не разбирается");
    return false;
}

void InitDeinit::setHighPriority()
{
    // Best effort: raising the priority needs rights the operator may not have.
    SystemServices().SetHighPriority();
}

// Can return early at several points. The flags m_mutexCreated and m_hooksStarted tell finish()
// how far it came.
int InitDeinit::start()
{
    ProcessState &p = Process();
    const Switches &sw = ProcessSwitches();

    // cleanPath folds the "..", so a program in C:/X/Bin gets C:/X/Help/ScopixOPC.chm.
    p.helpFile = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                 QStringLiteral("/../Help/ScopixOPC.chm"));
    if (sw.highPriority)
        setHighPriority();
    // Must come before the second-instance test below, since PostUniqueMessage sends nothing
    // without a registered message.
    p.messageRegistered = m_instance.registerMessage();
    g_instanceSignal = &m_instance;
    QString note;
    p.firstInstance = m_instance.createMutex(&note);
    p.mutexNote = note;
    // Set whatever createMutex returned, so finish() calls closeMutex in a second instance as
    // well.
    m_mutexCreated = true;
    // A later start with OneCopy asks the running program to come forward.
    m_instance.onMessage([](int wParam, int lParam) {
        // Looked up when the message arrives: no main window exists yet when the handler is set,
        // and the pointer is null again after DestroyMainWindows.
        QMainWindow *main = Process().windows.main;
        if (!main || wParam != UniqueMessageParam || lParam != UniqueMessageParam)
            return;
        if (main->isMinimized())
            main->showNormal();
        main->show();
        main->raise();
        main->activateWindow();
    });
    ApplyDecimalPoint();
    ReadProgramSettings(m_registry);

    // Needs the settings read above, as either the switch or the stored OneCopy asks for a single
    // copy. With neither, a second instance starts normally.
    if (!p.firstInstance && (sw.oneCopy || Settings().OneCopy)) {
        PostUniqueMessage();
        return ExitSecondInstance;
    }

    p.soundsOn = Settings().Sound && !sw.noSound;
    if (p.soundsOn)
        m_sounds.play(QStringLiteral("StartSound"));

    // The factory may also return null; then showMainWindowAtStart stays true and the main window
    // appears at start.
    if (!sw.noSplash && Settings().Splash && SplashFactory()) {
        p.splash = SplashFactory()();
        if (p.splash) {
            p.showMainWindowAtStart = false;
            p.splash->show();
            // The event loop is not running yet, so the splash is painted at once instead of
            // waiting for a paint event.
            p.splash->repaint();
        }
    }

    QString error;
    if (!createCriticalSection(&error)) {
        LogAndShowError(QStringLiteral("Ошибка при создании необходимой критической секции (") +
                        error + QLatin1Char(')'));
        return ExitNoCriticalSection;
    }
    if (!testXmlEngine(&error)) {
        LogAndShowError(QStringLiteral("Ошибка при создании объекта XMLDocument (") + error +
                        QLatin1Char(')'));
        return ExitNoXmlEngine;
    }

    // Set before the call, because a hook that fails leaves itself and the earlier ones to be
    // finalised by finish().
    m_hooksStarted = true;
    return Hooks().init(StartPhase::Hooks);
}

// The sound starts first and is waited for last, so the work in between uses up part of its
// playing time.
void InitDeinit::finish()
{
    ProcessState &p = Process();
    // Worked out again, since the Sound setting may have changed during the run.
    p.soundsOn = Settings().Sound && !ProcessSwitches().noSound;
    if (p.soundsOn)
        m_sounds.play(QStringLiteral("FinishSound"));
    if (m_mutexCreated) {
        m_instance.closeMutex();
        m_mutexCreated = false;
    }
    // Compared first, so that this object does not clear a pointer another InitDeinit has set
    // since.
    if (g_instanceSignal == &m_instance)
        g_instanceSignal = nullptr;
    if (m_hooksStarted) {
        Hooks().fini();
        m_hooksStarted = false;
    }
    // Still null after an early exit, where delete does nothing.
    delete p.criticalSection;
    p.criticalSection = nullptr;
    // Comes after the hooks' finalisation, so settings they change there are still saved.
    WriteProgramSettings(m_registry);
    if (p.soundsOn)
        m_sounds.waitForFinish();
}

void CreateSharedObjects()
{
    ProcessState &p = Process();
    // The dialogs have no parent, so FreeSharedObjects has to delete them.
    p.colorDialog = new QColorDialog;
    p.fontDialog = new QFontDialog;
    p.openDialog = new QFileDialog;
    p.pictureOpenDialog = new QFileDialog(nullptr, QString(), QString(), PictureFilter());
    p.pictureOpenDialog->setFileMode(QFileDialog::ExistingFile);
    p.pictureOpenDialog->setOption(QFileDialog::ReadOnly);
    // The list type is spelled out because the dialogs are of different classes and no common type
    // would be deduced.
    for (QWidget *d : std::initializer_list<QWidget *>{p.colorDialog, p.fontDialog, p.openDialog,
                                                       p.pictureOpenDialog})
        sx::ApplyDialogTransparencyOnShow(d);
    p.viewSettings = new QDomDocument;
    sx::RegisterScopixCursors();
    p.mnemoHistory.clear();
}

// The pointers are nulled after deletion, so a second call deletes nothing and CreateSharedObjects
// can run again.
void FreeSharedObjects()
{
    ProcessState &p = Process();
    delete p.colorDialog;
    delete p.fontDialog;
    delete p.openDialog;
    delete p.pictureOpenDialog;
    delete p.viewSettings;
    p.colorDialog = nullptr;
    p.fontDialog = nullptr;
    p.openDialog = p.pictureOpenDialog = nullptr;
    p.viewSettings = nullptr;
    p.mnemoHistory.clear();
}

void OpenProcessLog(Registry &registry)
{
    ReadLogSettings(registry);
    LogFile &log = ProcessLog();
    // A path set beforehand is kept; the default only fills an empty one.
    if (log.path().isEmpty())
        log.setPath(DefaultLogPath());
    // The switch turns the log on for this run without touching the stored Log setting.
    log.open(ProcessSwitches().log || Settings().Log, Settings().LogLimit);
    // The mutex is made before the log is open, so its problem was kept until now.
    if (!Process().mutexNote.isEmpty())
        LogError(Process().mutexNote, QStringLiteral("InitDeinit"));
}

void CloseProcessLog(Registry &registry)
{
    ProcessLog().close();
    WriteLogSettings(registry);
}

int CreateMainWindows(Registry &registry)
{
    ProcessState &p = Process();
    // No display name: Qt would append it to every window title, and the
    // titles are the program's own captions.
    QApplication::setApplicationName(QStringLiteral("ScopixOPC"));
    RegisterProjectFileType(registry, QCoreApplication::applicationFilePath());

    if (WindowsFactory()) {
        p.windows = WindowsFactory()();
    } else {
        // Stand-ins until the shell brings its own.
        auto *main = new QMainWindow;
        main->setWindowTitle(QStringLiteral("ScopixOPC"));
        main->resize(800, 600);
        p.windows.main = main;
        const auto tool = [main](const QString &title) {
            auto *w = new QWidget(main, Qt::Tool);
            w->setWindowTitle(title);
            w->resize(240, 400);
            return w;
        };
        p.windows.projectTree = tool(QStringLiteral("Дерево проекта"));
        p.windows.objectPalette = tool(QStringLiteral("Палитра объектов"));
        p.windows.objectsTree = tool(QStringLiteral("Объекты"));
    }
    // No main window is not treated as an error: the zero result lets the start go on.
    if (!p.windows.main)
        return ExitNormal;
    p.windows.main->setAttribute(Qt::WA_QuitOnClose, true);
    if (p.showMainWindowAtStart) {
        p.windows.main->show();
        for (QWidget *w : {p.windows.projectTree, p.windows.objectPalette, p.windows.objectsTree})
            if (w)
                w->show();
    }
    return ExitNormal;
}

void DestroyMainWindows()
{
    ProcessState &p = Process();
    // The tool windows belong to the main window or are deleted here.
    QPointer<QWidget> others[] = {p.windows.projectTree, p.windows.objectPalette,
                                  p.windows.objectsTree};
    // This deletes its child windows too, and their QPointers turn null. The loop below therefore
    // deletes just the windows that had another parent or none, and none of them twice.
    delete p.windows.main;
    for (QPointer<QWidget> &w : others)
        delete w.data();
    p.windows = MainWindows();
}

// If the third of five steps returns 5, started ends at 3: the message loop is skipped, steps 3, 2
// and 1 are finalised and 5 is returned.
int RunLife(QApplication &app, const QList<LifeStep> &steps)
{
    int code = ExitNormal;
    qsizetype started = 0;
    for (; started < steps.size(); ++started) {
        const LifeStep &step = steps.at(started);
        code = step.init ? step.init() : 0;
        if (code != ExitNormal) {
            ++started; // its own finalisation runs too
            break;
        }
    }
    // The loop's result becomes the exit code, which is how the value given to EndProcess gets
    // out.
    if (code == ExitNormal)
        code = app.exec();
    for (qsizetype i = started - 1; i >= 0; --i)
        if (steps.at(i).fini)
            steps.at(i).fini();
    return code;
}

// Both functions share one PhaseRun, even when the LifeStep is copied, so fini unwinds just what
// init started. The phase's list is read when init runs, so modules may register until then.
LifeStep PhaseStep(const char *name, StartPhase phase)
{
    auto run = std::make_shared<PhaseRun>();
    return {name, [run, phase] { return run->init(phase); }, [run] { run->fini(); }};
}

} // namespace scopix
