/*
 * Wraps the external viewer control in a Qt widget. The constructor obtains the factory from the
 * viewer library, creates the control as a child and fills the widget with it; property writes and
 * FitToWindow then go to that control, and a refusal becomes a TViewerError. The library path and
 * the loaded factory are static state shared by all instances.
 */
#include "htsdeform.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QVBoxLayout>

#include <dlfcn.h>

namespace schemewrap {

namespace {

QString &OverriddenPath()
{
    static QString path;
    return path;
}

QString PackageFolder()
{
    // Looks up the module holding this very function, so the folder is that of the package and not
    // of the running program.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&PackageFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QString();
}

} // namespace

QString ViewerLibraryPath()
{
    if (!OverriddenPath().isEmpty())
        return OverriddenPath();
    return QDir(PackageFolder()).filePath(QString::fromLatin1(schemeview::LibraryFileName));
}

void SetViewerLibraryPath(const QString &path)
{
    OverriddenPath() = path;
}

schemeview::CreateControlFunc ViewerFactory()
{
    // One library per path; a failed open is tried again next time.
    static QString loadedPath;
    static schemeview::CreateControlFunc factory = nullptr;
    const QString path = ViewerLibraryPath();
    // The cached factory holds for one path only; after SetViewerLibraryPath names another, the
    // next call loads again.
    if (factory && path == loadedPath)
        return factory;
    QLibrary lib(path);
    // The local QLibrary object goes away on return, while the factory pointer and the widgets
    // still need the code mapped.
    lib.setLoadHints(QLibrary::PreventUnloadHint);
    if (!lib.load())
        throw TViewerError(
            QStringLiteral("Просмотрщик схем не установлен: %1").arg(lib.errorString()));
    auto f = reinterpret_cast<schemeview::CreateControlFunc>(
        lib.resolve(schemeview::CreateControlEntry));
    if (!f)
        throw TViewerError(
            QStringLiteral("Библиотека %1 не является просмотрщиком схем").arg(path));
    factory = f;
    loadedPath = path;
    return factory;
}

} // namespace schemewrap

using namespace schemewrap;

THTSDEForm::THTSDEForm(QWidget *parent) : QWidget(parent)
{
    QString error;
    m_viewer = ViewerFactory()(schemeview::ViewerClassID, this, &error);
    if (!m_viewer)
        throw TViewerError(error);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewer->Widget());
    // OnRightClick is read when the event arrives, so a derived class can set it after this
    // constructor has run.
    m_viewer->SetEventHandler([this](int id) {
        if (id == schemeview::EventRightClick && OnRightClick)
            OnRightClick();
    });
}

THTSDEForm::~THTSDEForm()
{
    if (m_viewer) {
        // Detach the handler first: it captures this, and no event may reach it during teardown.
        // Deleting the widget also takes it off the Qt child list, so QWidget does not delete it
        // again.
        m_viewer->SetEventHandler({});
        delete m_viewer->Widget();
    }
}

QWidget *THTSDEForm::ViewerWidget() const
{
    return m_viewer->Widget();
}

void THTSDEForm::FitToWindow()
{
    QString error;
    if (!m_viewer->Invoke(QStringLiteral("FitToWindow"), error))
        throw TViewerError(error);
}

void THTSDEForm::set(int id, const QVariant &v)
{
    QString error;
    if (!m_viewer->SetProperty(id, v, error))
        throw TViewerError(error);
}

QVariant THTSDEForm::get(int id) const
{
    return m_viewer->Property(id);
}
