// opcsimd: serves the simulation OPC servers of its registration to remote
// callers over TCP. Prints "listening <address> <port>" on stdout once bound,
// then serves until killed or (without --until-killed) until its standard
// input closes. See daemonoptions.h for the command line.

#include "daemonoptions.h"

#include "daemonchannel.h"
#include "daemonhost.h"
#include "simbackend.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

using namespace scopix;

int main(int argc, char *argv[])
{
    // Must exist before arguments() is called and before the sockets and the notifier below are
    // made.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("opcsimd"));

    opcsimd::DaemonOptions options;
    QString error;
    if (!opcsimd::ParseDaemonOptions(QCoreApplication::arguments(), &options, &error)) {
        std::fprintf(stderr, "opcsimd: %s\n", qPrintable(error));
        // Exit code 2 means an unusable command line or file, 1 further down means that the
        // address could not be bound.
        return 2;
    }

    const opcda::remote::WireLimits limits;
    // The factory captures this pointer by value, so all backends share one registry, read-only,
    // and keep it alive.
    std::shared_ptr<const opcda::ServerRegistry> registry = options.registry;
    opcda::remote::DaemonHost host(
        [registry, limits] {
            return std::make_unique<opcda::remote::DaemonChannel>(
                std::make_unique<opcda::remote::SimDaemonBackend>(registry), limits);
        },
        limits);
    // Set before start(), so that the key and TLS settings are in place when the first client can
    // connect.
    host.setSecurity(options.security);
    if (!host.start(options.address, options.port)) {
        std::fprintf(stderr, "opcsimd: cannot listen on %s port %u: %s\n",
                     qPrintable(options.address.toString()), unsigned(options.port),
                     qPrintable(host.errorString()));
        return 1;
    }
    // Asks the host for the port instead of printing the option, which is 0 when a free port was
    // requested.
    std::printf("listening %s %u\n", qPrintable(host.serverAddress().toString()),
                unsigned(host.serverPort()));
    // Output to a pipe is buffered in full, so without the flush a parent process would wait for
    // this line.
    std::fflush(stdout);

    std::unique_ptr<QSocketNotifier> stdinWatch;
    if (!options.untilKilled) {
        stdinWatch = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(stdinWatch.get(), &QSocketNotifier::activated, &app, [&] {
            char buffer[256];
            // The bytes are thrown away, but they must be read: the notifier fires again as long
            // as input is pending.
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                // A closed input stays readable for ever, so the notifier would keep firing until
                // the loop ends.
                stdinWatch->setEnabled(false);
                QCoreApplication::quit();
            }
        });
    }
    return app.exec();
}
