/*
 * Error texts get their prefix on the way to WriteLog, whose result is passed back; the box from
 * ShowError shows the bare text.
 */
#include "log.h"

#include "messages.h"

namespace scopix {

bool WriteLog(const QString &)
{
    return false;
}

bool LogAndShowError(const QString &text)
{
    const bool ok = WriteLog(QStringLiteral("Ошибка! - ") + text);
    ShowError(text);
    return ok;
}

bool LogError(const QString &text, const QString &place)
{
    return WriteLog(QStringLiteral("Ошибка! - ") + text + QStringLiteral(" (") + place +
                    QStringLiteral(")"));
}

void ReportDebugError(const QString &text)
{
    ShowError(text);
}

} // namespace scopix
