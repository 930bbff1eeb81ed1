/*
 * Turns the state byte of a value record into display text. The short form uses two process-wide
 * texts, which start at their defaults and can be replaced from an ini file; the long form does
 * not depend on that file.
 */
#include "errstrings.h"

#include "inifile.h"
#include "passprecords.h"
#include "pollinggroups.h"

#include <QCoreApplication>
#include <QDir>

namespace scopix {

namespace {
QString g_firstPoll = DefaultFirstPollText;
QString g_others = DefaultOthersText;
const QString NotPolledText = QStringLiteral("Параметр еще не опрошен");
} // namespace

QString DefaultErrStrPath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("Scopix/ErrStr.ini"));
}

void LoadErrStrings(const QString &path)
{
    // Reset first, so a missing file gives the defaults and not the texts of an earlier load.
    ClearErrStrings();
    try {
        IniFile ini(path);
        if (!ini.load())
            return;
        const QString section = QStringLiteral("ErrStr");
        g_firstPoll = ini.readString(section, QStringLiteral("FIRST_POLL"), DefaultFirstPollText);
        g_others = ini.readString(section, QStringLiteral("OTHERS"), DefaultOthersText);
    } catch (...) {
        // An exception at the second read would otherwise leave one text from the file beside one
        // default.
        ClearErrStrings();
    }
}

void ClearErrStrings()
{
    g_firstPoll = DefaultFirstPollText;
    g_others = DefaultOthersText;
}

QString FirstPollText()
{
    return g_firstPoll;
}

QString OthersText()
{
    return g_others;
}

QString ShortErrorString(std::uint8_t state)
{
    // State 4 gives an empty text, 5 gives g_others and 254 gives g_firstPoll.
    if (state <= PasspStateLastValid)
        return QString();
    return state == PasspStateNotPolled ? g_firstPoll : g_others;
}

QString LongErrorString(std::uint8_t state)
{
    return state == PasspStateNotPolled ? NotPolledText : GetPasspStateText(state);
}

QString PasspErrorString(const TPassp *record)
{
    if (!record)
        return QStringLiteral("Ошибка: PasspPtr равен nil");
    return LongErrorString(record->State);
}

} // namespace scopix
