#pragma once

// Every call that reaches a simulated OPC object of this process, with its
// arguments, so that tests can check what a client asked for. Arguments are
// texts in call order: numbers in decimal, handles and codes by value or name,
// values as OpcVariant::describe() gives them.

#include "opctypes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace scopix::opcda {

struct SimCall
{
    QString object; // ProgID of the server, or "OPCEnum"
    QString method; // "AddGroup", "Write", ...
    QStringList args;
    HRESULT result = S_OK;
};

namespace CallLog {
void record(const SimCall &call);
QList<SimCall> calls();
// Only the calls of one method, in order.
QList<SimCall> calls(const QString &method);
void clear();
} // namespace CallLog

} // namespace scopix::opcda
