#pragma once

// The hello that opens every daemon connection, before any remote call: the
// daemon sends a random nonce and whether it wants the access key; the client
// answers with HMAC-SHA256 of the nonce under the key (zeros without one);
// the daemon answers one byte, accepted or refused. Until it has accepted, the
// daemon serves nothing.

#include <QByteArray>
#include <QString>

namespace scopix::opcda::remote::hello {

inline constexpr qsizetype kNonceBytes = 32;
inline constexpr qsizetype kMacBytes = 32;
inline constexpr qsizetype kChallengeBytes = 4 + 1 + kNonceBytes;
inline constexpr qsizetype kResponseBytes = 4 + kMacBytes;
inline constexpr char kAccepted = 'A';
inline constexpr char kRefused = 'R';
// Shortest and longest access key a key file may hold.
inline constexpr qint64 kMinKeyBytes = 16;
inline constexpr qint64 kMaxKeyBytes = 4096;

QByteArray Challenge(bool keyRequired, const QByteArray &nonce);
bool ParseChallenge(const QByteArray &data, bool *keyRequired, QByteArray *nonce);
QByteArray Response(const QByteArray &nonce, const QByteArray &key);
// True when the response is well formed and, with a key, carries its MAC.
bool CheckResponse(const QByteArray &response, const QByteArray &nonce, const QByteArray &key);
QByteArray NewNonce();

// Reads an access key: false with *error when the file is missing, too short
// or too long, or readable by its group or by others.
bool ReadKeyFile(const QString &path, QByteArray *key, QString *error);

} // namespace scopix::opcda::remote::hello
