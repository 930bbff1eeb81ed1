#pragma once

// The application object. Qt does not carry exceptions through its event
// loop, so every event is delivered under a guard here and an escaped
// exception reaches the program's handler instead of ending the process.

#include <QApplication>

#include <functional>

namespace scopix {

class TScopixApplication : public QApplication
{
public:
    TScopixApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Receives the message of an exception that escaped an event handler. Without
// one set, the message is logged and shown as an error.
using TUncaughtExceptionHandler = std::function<void(const QString &message)>;
void SetUncaughtExceptionHandler(TUncaughtExceptionHandler handler);
void ReportUncaughtException(const QString &message);

} // namespace scopix
