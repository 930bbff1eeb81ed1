#include "application.h"

#include "log.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <exception>

namespace scopix {

namespace {

TUncaughtExceptionHandler &handler()
{
    static TUncaughtExceptionHandler h;
    return h;
}

} // namespace

TScopixApplication::TScopixApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Qt's own texts (standard buttons, the file dialog) in the program's
    // language; without the translation they stay English.
    auto *qt = new QTranslator(this);
    if (qt->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qt);
    else
        delete qt;
}

bool TScopixApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ReportUncaughtException(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportUncaughtException(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

void SetUncaughtExceptionHandler(TUncaughtExceptionHandler h)
{
    handler() = std::move(h);
}

void ReportUncaughtException(const QString &message)
{
    if (handler()) {
        handler()(message);
        return;
    }
    // The clipboard owner of another program can refuse us at any time; that
    // is no error worth a box.
    if (message == QLatin1String("Cannot open clipboard"))
        return;
    LogAndShowError(message);
}

} // namespace scopix
