/*
 * Works out the address of a daemon from the environment and a host text; bad input gives the
 * default port or an empty URL, not an error.
 */
#include "remotehost.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace scopix::opcda::remote {

quint16 DaemonPort()
{
    bool ok = false;
    const uint port = qEnvironmentVariable(kDaemonPortEnv).toUInt(&ok);
    if (ok && port > 0 && port <= 65535)
        return quint16(port);
    return kDefaultDaemonPort;
}

QUrl DaemonUrl(const QString &host, quint16 port)
{
    const QString h = host.trimmed();
    if (h.isEmpty() || h.size() > 253 || port == 0)
        return {};
    QHostAddress address;
    // Each label between dots starts with a letter or digit and has at most 1 + 62 = 63
    // characters. Numeric addresses are accepted before this test.
    static const QRegularExpression name(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,62})(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,62}))*$"));
    if (!address.setAddress(h) && !name.match(h).hasMatch())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("tcp"));
    url.setHost(h, QUrl::StrictMode);
    url.setPort(port);
    return url.isValid() ? url : QUrl();
}

} // namespace scopix::opcda::remote
