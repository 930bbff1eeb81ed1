#pragma once

// Command line of opcsimd:
//
//   opcsimd [--listen ADDRESS] [--port N] [--registration FILE]
//           [--simulation CONFIG --progid PROGID --clsid {CLSID} [--description TEXT]]
//           [--key-file FILE] [--require-key] [--certificate FILE --private-key FILE]
//           [--until-killed]
//
// --listen      address to bind; 127.0.0.1 unless told otherwise
// --port        TCP port; the daemon port in effect (47110 or $SCOPIX_OPCSIMD_PORT) when
//               absent; 0 picks a free one
// --registration  the server registration file served to remote callers (the
//               machine's registration file when absent)
// --simulation  one more server from a bare simulation config, registered under
//               --progid/--clsid in the DA 2.0 and DA 1.0 categories
// --key-file    the access key (random bytes, readable by its owner only) that
//               every client's hello must answer with; required off loopback
// --require-key  asks for the key on loopback as well
// --certificate, --private-key  speak TLS with this certificate (PEM) and key
// --until-killed  keep serving when standard input closes (by default the daemon
//               ends when its standard input reaches end of file, so a daemon
//               started by a program ends with it)

#include "daemonhost.h"
#include "serverregistry.h"

#include <QHostAddress>
#include <QStringList>

namespace scopix::opcsimd {

struct DaemonOptions
{
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 0;
    bool untilKilled = false;
    opcda::remote::DaemonSecurity security;
    std::shared_ptr<opcda::ServerRegistry> registry;
};

// false with *error for a command line or file that cannot be used.
bool ParseDaemonOptions(const QStringList &arguments, DaemonOptions *options, QString *error);

} // namespace scopix::opcsimd
