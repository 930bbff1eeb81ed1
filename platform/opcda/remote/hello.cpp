/*
 * Builds and checks the byte messages of the opening handshake. The daemon makes a nonce with
 * NewNonce and sends it in a Challenge; the client takes that apart with ParseChallenge and
 * answers with Response, which CheckResponse tests against the same nonce and key. Nothing is
 * stored here, so the daemon must keep the nonce until the answer is in.
 */
#include "hello.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace scopix::opcda::remote::hello {

namespace {
const QByteArray kChallengeMagic("SXH1");
const QByteArray kResponseMagic("SXC1");

// Compares without an early exit, so the time taken tells nothing of the MAC.
bool SameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QByteArray Challenge(bool keyRequired, const QByteArray &nonce)
{
    // 4 prefix bytes + 1 flag + 32 nonce bytes = 37, the kChallengeBytes that ParseChallenge
    // insists on, so a nonce of another length would be refused there.
    return kChallengeMagic + QByteArray(1, keyRequired ? '\1' : '\0') + nonce;
}

bool ParseChallenge(const QByteArray &data, bool *keyRequired, QByteArray *nonce)
{
    if (data.size() != kChallengeBytes || !data.startsWith(kChallengeMagic) || quint8(data[4]) > 1)
        return false;
    *keyRequired = data[4] == '\1';
    *nonce = data.mid(5);
    return true;
}

QByteArray Response(const QByteArray &nonce, const QByteArray &key)
{
    if (key.isEmpty())
        return kResponseMagic + QByteArray(kMacBytes, '\0');
    return kResponseMagic +
           QMessageAuthenticationCode::hash(nonce, key, QCryptographicHash::Sha256);
}

bool CheckResponse(const QByteArray &response, const QByteArray &nonce, const QByteArray &key)
{
    if (response.size() != kResponseBytes || !response.startsWith(kResponseMagic))
        return false;
    // Without a key only the length and the prefix count; the MAC bytes are not looked at.
    if (key.isEmpty())
        return true;
    return SameBytes(response.mid(4),
                     QMessageAuthenticationCode::hash(nonce, key, QCryptographicHash::Sha256));
}

QByteArray NewNonce()
{
    // Filled as 32 / 4 = 8 whole quint32 values, so kNonceBytes must stay a multiple of 4.
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(nonce.data()),
                                         reinterpret_cast<quint32 *>(nonce.data() + kNonceBytes));
    return nonce;
}

bool ReadKeyFile(const QString &path, QByteArray *key, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the key file %1").arg(path);
        return false;
    }
    if (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        *error = QStringLiteral("the key file %1 is readable by others (chmod 600 it)").arg(path);
        return false;
    }
    // One byte over the limit is asked for: 4097 bytes back means too long, without reading all of
    // a huge file. The bytes are kept untrimmed, so a trailing newline is part of the key.
    const QByteArray bytes = file.read(kMaxKeyBytes + 1);
    if (bytes.size() < kMinKeyBytes || bytes.size() > kMaxKeyBytes) {
        *error = QStringLiteral("the key file %1 must hold %2 to %3 bytes")
                     .arg(path)
                     .arg(kMinKeyBytes)
                     .arg(kMaxKeyBytes);
        return false;
    }
    *key = bytes;
    return true;
}

} // namespace scopix::opcda::remote::hello
