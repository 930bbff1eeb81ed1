/*
 * Holds the validation rules of the passport editors apart from their widgets. Each check returns
 * a TPasspEditCheck with the message to show, and a default-constructed one means success. The
 * store is only queried, never changed.
 */
#include "passpcheck.h"

namespace scopix {

namespace {
const QString Caption = QStringLiteral("Внимание");
}

std::optional<int> ParsePasspID(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are dropped, so " 42 " gives 42, while "4a", "0" and "40000" give no ID.
    const int id = text.trimmed().toInt(&ok, 10);
    if (!ok || id < MinPasspID || id > MaxPasspID)
        return std::nullopt;
    return id;
}

int StepPasspID(const TPasspStore &store, int groupId, int kind, int current,
                TFindDirection direction)
{
    const std::optional<int> next = store.FindFreePasspID(groupId, current, kind, direction);
    // The store's answer may lie outside the ID range; the field then stays at current, just as
    // when nothing is free.
    if (!next || *next < MinPasspID || *next > MaxPasspID)
        return current;
    return *next;
}

TPasspEditCheck CheckPasspID(const TPasspStore &store, int groupId, int kind, int startID,
                             const QString &idText)
{
    const std::optional<int> id = ParsePasspID(idText);
    if (!id)
        return {TPasspEditFault::BadID, Caption,
                QStringLiteral("Неправильно указан идентификатор паспорта. Выставлено "
                               "предыдущее значение идентификатора"),
                QMessageBox::Critical};
    if (*id != startID && store.PasspExists(groupId, *id, kind))
        return {TPasspEditFault::DuplicateID, Caption,
                QStringLiteral("Паспорт с идентификатром ") + idText +
                    QStringLiteral(" уже существует!"),
                QMessageBox::Critical};
    return {};
}

// Each zone in use must be ordered and lie inside the next wider one. With a range of 0 to 100 and
// alarm borders 10 and 90, a pre-alarm upper border of 95 fails because 95 > 90.
bool AnalogBordersValid(const TAnalogEditBorders &b)
{
    if (b.Down > b.Up)
        return false;
    if (b.CrashUse && b.CrashDown > b.CrashUp)
        return false;
    if (b.PreCrashUse && b.PreCrashDown > b.PreCrashUp)
        return false;
    // The tag borders count only when they are entered by hand and not requested from the server.
    if (!b.RequestServer && b.TagDown > b.TagUp)
        return false;
    if (b.CrashUse && (b.CrashUp > b.Up || b.Down > b.CrashDown))
        return false;
    // Compares with the alarm borders without looking at CrashUse; the form switches the pre-alarm
    // zone off together with the alarm zone.
    if (b.PreCrashUse && (b.CrashDown > b.PreCrashDown || b.PreCrashUp > b.CrashUp))
        return false;
    return true;
}

TPasspEditCheck CheckAnalogPassp(const TPasspStore &store, int groupId, int startID,
                                 const QString &idText, const TAnalogEditBorders &borders)
{
    TPasspEditCheck check = CheckPasspID(store, groupId, PasspKindAnalog, startID, idText);
    if (!check.ok())
        return check;
    if (!AnalogBordersValid(borders))
        return {TPasspEditFault::Borders, Caption, QStringLiteral("Проверьте пределы границ"),
                QMessageBox::Warning};
    return {};
}

} // namespace scopix
