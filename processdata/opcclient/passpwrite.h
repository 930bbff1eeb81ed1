#pragma once

// Writing one value, in engineering units, to a passport: the write access,
// the inverse scale to the raw range, and the synchronous write to the
// passport's OPC item, or for the group of local variables into the passport.

#include "passprecords.h"

#include <QString>

#include <functional>

namespace scopix {
class TPasspStore;
}

namespace scopix::opcclient {

class TOPCClient;

// Result texts.
inline const QString WriteResultOk = QStringLiteral("OK");
inline const QString WriteResultNoPassport = QStringLiteral("Не выбран паспорт");
inline const QString WriteResultError = QStringLiteral("01h - Ошибка записи");
inline const QString WriteResultNoSyncIO =
    QStringLiteral("02h - Ошибка записи. (IOPCSyncIO = nil)");
inline const QString WriteResultFailure = QStringLiteral("03h - Ошибка записи !");

// record: Head names the passport, the value bytes hold a 4-byte real
// (analog) or a Boolean in the first byte (discrete). timeOutSec bounds the
// remote call (0 or less: the client's control time-out). messageProc is not
// called: the write is synchronous. *resultText stays as it was when the
// passport is not found.
void WritePasspValue(TOPCClient &client, TPasspStore &store, const TPassp &record, int timeOutSec,
                     const std::function<void()> &messageProc, QString *resultText);
// The same on the program's client and store.
void WritePasspValue(const TPassp &record, int timeOutSec, const std::function<void()> &messageProc,
                     QString *resultText);

} // namespace scopix::opcclient
