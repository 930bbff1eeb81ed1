#include "fuzzsupport.h"

#include "messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace scopix::fuzz {

namespace {

std::unique_ptr<QTemporaryDir> g_work;
// Never destroyed: widgets and packages may still hang on it at exit.
QCoreApplication *g_app = nullptr;

// Loaders report damaged input through qWarning and the log; millions of
// those lines would only slow the run down.
void QuietHandler(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        std::abort();
    }
}

} // namespace

void Init(int *argc, char ***argv, bool gui)
{
    // Temporary files on a memory file system where there is one.
    if (qEnvironmentVariableIsEmpty("TMPDIR") && QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    g_work =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/scopix-fuzz-XXXXXX"));
    if (!g_work->isValid()) {
        std::fprintf(stderr, "no work folder: %s\n", qPrintable(g_work->errorString()));
        std::exit(1);
    }
    std::atexit([] { g_work.reset(); });
    qputenv("SCOPIX_REGISTRY", QFile::encodeName(g_work->filePath(QStringLiteral("registry.reg"))));
    qputenv("SCOPIX_MESSAGES", "script");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    if (qEnvironmentVariable("SCOPIX_FUZZ_VERBOSE") != QLatin1String("1"))
        qInstallMessageHandler(QuietHandler);
    // The application keeps the pointers; libFuzzer's own argv outlives it.
    if (gui)
        g_app = new QApplication(*argc, *argv);
    else
        g_app = new QCoreApplication(*argc, *argv);
    MessageScript::enable();
}

QString WorkDir()
{
    return g_work->path();
}

QString DemoDir()
{
    return QStringLiteral(SCOPIX_FUZZ_DEMO_DIR);
}

QString WriteFile(const QString &relPath, const QByteArray &data)
{
    const QString path = g_work->filePath(relPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

QString WriteInput(const QString &relPath, const uint8_t *data, size_t size)
{
    return WriteFile(relPath, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
}

void EndInput()
{
    MessageScript::clear();
}

QString CopyDemoFile(const QString &relPath)
{
    QFile f(DemoDir() + QLatin1Char('/') + relPath);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no demo file %s\n", qPrintable(f.fileName()));
        std::abort();
    }
    return WriteFile(relPath, f.readAll());
}

QString SeedFolder()
{
    return qEnvironmentVariable("SCOPIX_FUZZ_WRITE_SEEDS");
}

} // namespace scopix::fuzz

// Fontconfig keeps the first font set it builds without a pointer LeakSanitizer
// can see; that is the system library's, not a fault of ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
