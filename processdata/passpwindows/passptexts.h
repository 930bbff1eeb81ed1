#pragma once

// What the passport windows show, as plain functions of the store: the column
// texts of a passport in the selection tree and the rows of the information
// window.

#include "passprecords.h"
#include "passpstore.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace scopix {

// One passport line of the selection tree.
struct TPasspTreeColumns
{
    QString Name;
    QString ID;
    QString Cipher;
    QString Mode; // "Aвто"/"Auto" when the server is asked, else "Ручн"
    QString Read; // "+" or "-"
    QString Write;

    friend bool operator==(const TPasspTreeColumns &, const TPasspTreeColumns &) = default;
};

TPasspTreeColumns PasspTreeColumns(const TAnalogParamInfo &passp);
TPasspTreeColumns PasspTreeColumns(const TDigitParamInfo &passp);

using TPasspInfoRow = std::pair<QString, QString>; // caption, value
using TPasspInfoRows = QList<TPasspInfoRow>;

// The information window's rows for the head; nullopt when its group or
// passport is not in the store (the window's error state).
std::optional<TPasspInfoRows> PasspInfoRows(const TPasspStore &store, const TPasspHead &head);

} // namespace scopix
