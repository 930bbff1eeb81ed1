#pragma once

// The program's optional text log beside the program file, and the shared
// "log and tell the user" helpers.

#include <QFile>
#include <QString>

namespace scopix {

// 40 dashes with single blanks between them: frames each run in the log.
inline const QString LogSeparator = QStringLiteral(
    "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -");
inline constexpr qint64 DefaultLogLimit = 102400;

// One log file. The process has one (ProcessLog()); tests make their own.
class LogFile
{
public:
    explicit LogFile(QString path = QString());

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    // Opens the log when it is wanted: made writable again, started afresh when
    // it cannot be read or is larger than limit bytes, else appended to; then the
    // run's separator is written. A file that cannot be opened leaves logging off.
    bool open(bool wanted, qint64 limit);
    // Writes the closing separator and two empty lines, closes the file and
    // marks it read-only (also when logging was off).
    void close();
    bool isOn() const { return m_on; }
    // "<date time> : <text>", flushed at once; false when off or the write failed.
    bool write(const QString &text);

private:
    bool writeRaw(const QByteArray &bytes);

    QString m_path;
    QFile m_file;
    bool m_on = false;
};

// The program file's name with ".log" in place of its extension, in its folder.
QString DefaultLogPath();
LogFile &ProcessLog();

// Appends "<date time> : <text>" to the process log and flushes; false when
// logging is off or the write failed.
bool WriteLog(const QString &text);
// Logs "Ошибка! - <text>" and shows the error box; returns the log write's result.
bool LogAndShowError(const QString &text);
// Logs "Ошибка! - <text> (<place>)" without a box.
bool LogError(const QString &text, const QString &place);

// Receives ReportDebugError texts (the event journal's debug group plugs in here).
using DebugErrorSink = void (*)(const QString &text);
void SetDebugErrorSink(DebugErrorSink sink);
// Hands the text to the debug sink, then shows the error box.
void ReportDebugError(const QString &text);

} // namespace scopix

// The log is called from everywhere; let callers use the plain names too.
using scopix::LogAndShowError;
using scopix::LogError;
using scopix::ReportDebugError;
using scopix::WriteLog;
