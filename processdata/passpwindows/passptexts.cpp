/*
 * Turns a stored passport into the texts that the passport windows show, keeping no state between
 * calls. The tree overloads build one line of column texts for an analog or a discrete passport
 * they are handed. The row builder starts from a head instead: it finds the group, then the
 * passport inside that group, and gives up as soon as one is missing. Otherwise it puts down the
 * rows common to both kinds and appends those of the kind.
 */
#include "passptexts.h"

#include "sxutils.h"

namespace scopix {

namespace {

QString Right(bool granted)
{
    return granted ? QStringLiteral("+") : QStringLiteral("-");
}

QString Access(bool granted)
{
    return granted ? QStringLiteral("разрешен") : QStringLiteral("запрещен");
}

// A border that is not in use still gets its row, with a dash after a leading space as the value,
// so the number of rows does not depend on which borders are used.
QString BorderOrDash(const TPasspBorder &border, bool upper)
{
    if (!border.IsUse)
        return QStringLiteral(" -");
    return sx::FormatReal(upper ? border.UpBorder : border.DownBorder);
}

// Appends seven rows, the same for both kinds, so the rows special to a kind start at index 7.
void CommonRows(TPasspInfoRows &rows, const QString &type, const TParentPassp &p,
                const TConnectInfo &group)
{
    rows << TPasspInfoRow{QStringLiteral("Тип паспорта"), type}
         << TPasspInfoRow{QStringLiteral("Идентификатор"), QString::number(p.ID)}
         << TPasspInfoRow{QStringLiteral("Шифр"), p.PasspCipher}
         << TPasspInfoRow{QStringLiteral("Название паспорта"), p.PasspName}
         << TPasspInfoRow{QStringLiteral("Название группы"), group.Name}
         << TPasspInfoRow{QStringLiteral("Название OPC-сервера"), group.OPCServer}
         << TPasspInfoRow{QStringLiteral("Название тега"), p.TagName};
}

} // namespace

TPasspTreeColumns PasspTreeColumns(const TAnalogParamInfo &p)
{
    TPasspTreeColumns c{p.PasspName, QString::number(p.ID), p.PasspCipher, {}, {}, {}};
    // With IsUse set the rights come from the passport's Server fields, otherwise from the request
    // settings themselves. A passport with IsUse, read granted and write refused gives "+" and
    // "-".
    const TAnalogRequestServer &rs = p.RequestServer;
    if (rs.IsUse) {
        c.Mode = QStringLiteral("Aвто"); // the A is Latin, as the tree always showed it
        c.Read = Right(p.ServerReadAccess);
        c.Write = Right(p.ServerWriteAccess);
    } else {
        c.Mode = QStringLiteral("Ручн");
        c.Read = Right(rs.ReadAccess);
        c.Write = Right(rs.WriteAccess);
    }
    return c;
}

TPasspTreeColumns PasspTreeColumns(const TDigitParamInfo &p)
{
    TPasspTreeColumns c{p.PasspName, QString::number(p.ID), p.PasspCipher, {}, {}, {}};
    switch (p.RequestServer) {
    case 0:
        // Latin letters throughout, unlike the analog text, so code that compares Mode has to know
        // both spellings.
        c.Mode = QStringLiteral("Auto");
        c.Read = Right(p.ServerReadAccess);
        c.Write = Right(p.ServerWriteAccess);
        break;
    case 1:
        c.Mode = QStringLiteral("Ручн");
        c.Read = Right(true);
        c.Write = Right(false);
        break;
    default:
        c.Mode = QStringLiteral("Ручн");
        c.Read = Right(true);
        c.Write = Right(true);
        break;
    }
    return c;
}

std::optional<TPasspInfoRows> PasspInfoRows(const TPasspStore &store, const TPasspHead &head)
{
    // A zero group number or a store that does not exist ends in nullopt without a lookup.
    const TConnectInfo *group =
        (store.exists() && head.GroupID != 0) ? store.GetConnectInfoByID(head.GroupID) : nullptr;
    if (!group)
        return std::nullopt;
    TPasspInfoRows rows;
    if (head.PasspType == PasspTypeAnalog) {
        // The passport number counts only within the head's group: number 1 of group 1 is not
        // found through group 2.
        const TAnalogParamInfo *p = store.GetAnalogPassp(head.GroupID, head.passpID());
        if (!p)
            return std::nullopt;
        CommonRows(rows, QStringLiteral("аналоговый"), *p, *group);
        const TAnalogRequestServer &rs = p->RequestServer;
        // The borders run from the top down, for example 150, 120, 110.5, 20, 10, 0, so the crash
        // pair encloses the pre-crash pair.
        rows << TPasspInfoRow{QStringLiteral("Единицы измерения"), p->Measure}
             << TPasspInfoRow{QStringLiteral("Верхняя граница измерения"),
                              sx::FormatReal(p->UpBorder)}
             << TPasspInfoRow{QStringLiteral("Верхняя аварийная граница"),
                              BorderOrDash(p->CrashBorder, true)}
             << TPasspInfoRow{QStringLiteral("Верхняя предаварийная граница"),
                              BorderOrDash(p->PreCrashBorder, true)}
             << TPasspInfoRow{QStringLiteral("Нижняя предаварийная граница"),
                              BorderOrDash(p->PreCrashBorder, false)}
             << TPasspInfoRow{QStringLiteral("Нижняя аварийная граница"),
                              BorderOrDash(p->CrashBorder, false)}
             << TPasspInfoRow{QStringLiteral("Нижняя граница измерения"),
                              sx::FormatReal(p->DownBorder)};
        const QString up = QStringLiteral("Верхняя граница изменения тега");
        const QString down = QStringLiteral("Нижняя граница изменения тега");
        if (rs.IsUse) {
            rows << TPasspInfoRow{QStringLiteral("Доступ к серверу"),
                                  QStringLiteral("автоматический")}
                 << TPasspInfoRow{QStringLiteral("     для чтения"), Access(p->ServerReadAccess)}
                 << TPasspInfoRow{QStringLiteral("     для записи"), Access(p->ServerWriteAccess)};
            // The range is known only when ServerRangeValid is set; without it both rows are left
            // out and the list has 17 rows instead of 19.
            if (p->ServerRangeValid)
                rows << TPasspInfoRow{up, sx::FormatReal(p->ServerEUHigh)}
                     << TPasspInfoRow{down, sx::FormatReal(p->ServerEULow)};
        } else {
            rows << TPasspInfoRow{QStringLiteral("Доступ к серверу"), QStringLiteral("ручной")}
                 << TPasspInfoRow{QStringLiteral("     для чтения"), Access(rs.ReadAccess)}
                 << TPasspInfoRow{QStringLiteral("     для записи"), Access(rs.WriteAccess)}
                 << TPasspInfoRow{up, sx::FormatReal(rs.TagUpBorder)}
                 << TPasspInfoRow{down, sx::FormatReal(rs.TagDownBorder)};
        }
        return rows;
    }
    if (head.PasspType == PasspTypeDigit) {
        const TDigitParamInfo *p = store.GetDigitPassp(head.GroupID, head.passpID());
        if (!p)
            return std::nullopt;
        CommonRows(rows, QStringLiteral("дискретный"), *p, *group);
        static const QString inError[] = {QStringLiteral("номер ошибки"),
                                          QStringLiteral("false(0)"), QStringLiteral("true(1)")};
        // The check keeps the index inside the three texts; a value of 3 or more leaves the cell
        // empty.
        rows << TPasspInfoRow{QStringLiteral("В случае ошибки выдавать"),
                              p->ValueInError < 3 ? inError[p->ValueInError] : QString()}
             << TPasspInfoRow{QStringLiteral("Инвертировать выход"),
                              p->InvertsOuts ? QStringLiteral("да") : QStringLiteral("нет")}
             << TPasspInfoRow{QStringLiteral("Доступ к серверу"),
                              p->RequestServer == 0 ? QStringLiteral("автоматический")
                                                    : QStringLiteral("ручной")};
        // Both start as refused, so modes 1 and 2 need to set just the one right they grant, while
        // mode 0 copies both from the Server fields.
        bool read = false, write = false;
        switch (p->RequestServer) {
        case 0:
            read = p->ServerReadAccess;
            write = p->ServerWriteAccess;
            break;
        case 1:
            read = true;
            break;
        case 2:
            write = true;
            break;
        default:
            read = write = true;
            break;
        }
        // Here the word is the caption and the right is the value, the reverse of the analog rows.
        // A refused right gets no row, so this part has zero to two rows.
        const QString granted = QStringLiteral("      разрешен");
        if (read)
            rows << TPasspInfoRow{granted, QStringLiteral("для чтения")};
        if (write)
            rows << TPasspInfoRow{granted, QStringLiteral("для записи")};
        return rows;
    }
    return std::nullopt;
}

} // namespace scopix
