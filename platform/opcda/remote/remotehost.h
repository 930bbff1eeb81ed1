#pragma once

// Where the daemon of a host listens. "{127.0.0.2}Some.Server" reaches
// tcp://127.0.0.2:47110; the port can be moved for a whole process with the
// environment variable SCOPIX_OPCSIMD_PORT (tests run daemons on free ports).

#include <QString>
#include <QUrl>

namespace scopix::opcda::remote {

inline constexpr quint16 kDefaultDaemonPort = 47110;
inline constexpr const char *kDaemonPortEnv = "SCOPIX_OPCSIMD_PORT";

// The daemon port in effect: the environment override when it is a valid
// port number, else the default.
quint16 DaemonPort();

// tcp://host:port, or an empty URL when the host text is not a plain host
// name or address (it comes from project files: nothing else gets through).
QUrl DaemonUrl(const QString &host, quint16 port = DaemonPort());

} // namespace scopix::opcda::remote
