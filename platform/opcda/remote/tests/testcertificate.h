#pragma once

// A self-signed certificate and its key, made by openssl for one test run
// (dir/name.pem and dir/name.key, the key readable by its owner only). No
// key is kept in the repository.

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace scopix::opcda::remote::testcert {

inline bool MakeCertificate(const QString &dir, const QString &name, QSslCertificate *cert,
                            QSslKey *key)
{
    const QString pem = dir + "/" + name + ".pem";
    const QString keyPath = dir + "/" + name + ".key";
    QFile::remove(pem);
    QFile::remove(keyPath);
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                   "/CN=opcsimd-test", "-keyout", keyPath, "-out", pem});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return false;
    QFile::setPermissions(keyPath, QFile::ReadOwner | QFile::WriteOwner);
    QFile c(pem);
    QFile k(keyPath);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        return false;
    *cert = QSslCertificate(&c, QSsl::Pem);
    *key = QSslKey(&k, QSsl::Rsa, QSsl::Pem);
    return !cert->isNull() && !key->isNull();
}

} // namespace scopix::opcda::remote::testcert
