#pragma once

// The program's optional text log beside the program file, and the shared
// "log and tell the user" helpers.

#include <QString>

namespace scopix {

// Appends "<date time> : <text>" and flushes; false when logging is off or the write failed.
bool WriteLog(const QString &text);
// Logs "Ошибка! - <text>" and shows the error box; returns the log write's result.
bool LogAndShowError(const QString &text);
// Logs "Ошибка! - <text> (<place>)" without a box.
bool LogError(const QString &text, const QString &place);
// Hands the text to the journal's debug group, then shows the error box.
void ReportDebugError(const QString &text);

} // namespace scopix

// The log is called from everywhere; let callers use the plain names too.
using scopix::LogAndShowError;
using scopix::LogError;
using scopix::ReportDebugError;
using scopix::WriteLog;
