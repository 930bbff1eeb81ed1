#pragma once

// Short status texts of value records, read once from Scopix/ErrStr.ini.

#include <QString>

#include <cstdint>

struct TPassp;

namespace scopix {

inline const QString DefaultFirstPollText = QStringLiteral("#");
inline const QString DefaultOthersText = QStringLiteral("ОШ");

// Scopix/ErrStr.ini beside the program.
QString DefaultErrStrPath();
// Reads FIRST_POLL and OTHERS of section ErrStr; a missing file or key gives
// the default, and reading errors are ignored.
void LoadErrStrings(const QString &path = DefaultErrStrPath());
// Back to the defaults.
void ClearErrStrings();
QString FirstPollText();
QString OthersText();

// Empty for states 0 to 4, FIRST_POLL for 254, OTHERS otherwise.
QString ShortErrorString(std::uint8_t state);
// "Параметр еще не опрошен" for 254, otherwise the state text of the polling API.
QString LongErrorString(std::uint8_t state);
// As LongErrorString for the record's state; a text of its own for nullptr.
QString PasspErrorString(const TPassp *record);

} // namespace scopix
