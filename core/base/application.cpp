#include "application.h"

#include "log.h"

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
