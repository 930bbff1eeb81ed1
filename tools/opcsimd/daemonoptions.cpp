/*
 * Turns the argument list of the daemon into a filled DaemonOptions and reads the files it names
 * on the way. Checks run in a fixed order: syntax, address and port, access key, TLS pair,
 * registration file, and last the one extra simulation server, which joins the registry already
 * loaded. The first check that fails ends the parse, so files of later steps are not opened.
 * Values are stored as the checks pass, so after a failure the struct may be half filled and must
 * not be used.
 */
#include "daemonoptions.h"

#include "hello.h"
#include "remotehost.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace scopix::opcsimd {

// Pass a freshly built struct: without --listen its address is kept as it came in. The first
// argument is taken as the program name and skipped.
bool ParseDaemonOptions(const QStringList &arguments, DaemonOptions *o, QString *error)
{
    QCommandLineParser p;
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to bind."),
                                    QStringLiteral("address"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port."),
                                  QStringLiteral("port"));
    const QCommandLineOption registration(QStringLiteral("registration"),
                                          QStringLiteral("Server registration file."),
                                          QStringLiteral("file"));
    const QCommandLineOption simulation(QStringLiteral("simulation"),
                                        QStringLiteral("Simulation config of one more server."),
                                        QStringLiteral("file"));
    const QCommandLineOption progId(QStringLiteral("progid"), QStringLiteral("Its ProgID."),
                                    QStringLiteral("progid"));
    const QCommandLineOption clsid(QStringLiteral("clsid"), QStringLiteral("Its CLSID."),
                                   QStringLiteral("clsid"));
    const QCommandLineOption description(
        QStringLiteral("description"), QStringLiteral("Its description."), QStringLiteral("text"));
    const QCommandLineOption untilKilled(QStringLiteral("until-killed"),
                                         QStringLiteral("Keep serving when stdin closes."));
    const QCommandLineOption keyFile(QStringLiteral("key-file"),
                                     QStringLiteral("Access key the clients answer with."),
                                     QStringLiteral("file"));
    const QCommandLineOption requireKey(QStringLiteral("require-key"),
                                        QStringLiteral("Ask for the key on loopback too."));
    const QCommandLineOption certificate(QStringLiteral("certificate"),
                                         QStringLiteral("TLS certificate (PEM)."),
                                         QStringLiteral("file"));
    const QCommandLineOption privateKey(QStringLiteral("private-key"),
                                        QStringLiteral("TLS private key (PEM)."),
                                        QStringLiteral("file"));
    p.addOptions({listen, port, registration, simulation, progId, clsid, description, untilKilled,
                  keyFile, requireKey, certificate, privateKey});
    // parse() hands a bad option back as a return value; process() would print the message and
    // exit the program itself.
    if (!p.parse(arguments)) {
        *error = p.errorText();
        return false;
    }
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument %1").arg(p.positionalArguments().first());
        return false;
    }
    // setAddress() takes a literal address and looks up no names, so "localhost" is refused.
    if (p.isSet(listen) && !o->address.setAddress(p.value(listen))) {
        *error = QStringLiteral("not an address: %1").arg(p.value(listen));
        return false;
    }
    o->port = opcda::remote::DaemonPort();
    if (p.isSet(port)) {
        bool ok = false;
        // Read as a wider type than the port, so that 70000 is caught by the range check; cast
        // straight to 16 bits it would become 4464. Text such as "80a" clears ok.
        const uint v = p.value(port).toUInt(&ok);
        if (!ok || v > 65535) {
            *error = QStringLiteral("not a port: %1").arg(p.value(port));
            return false;
        }
        o->port = quint16(v);
    }
    o->untilKilled = p.isSet(untilKilled);

    // Off loopback anyone who reaches the port could create servers and write
    // tags: there the key is not optional.
    if ((!o->address.isLoopback() || p.isSet(requireKey)) && !p.isSet(keyFile)) {
        *error = QStringLiteral("listening on %1 needs --key-file")
                     .arg(p.isSet(requireKey) ? QStringLiteral("any address with --require-key")
                                              : o->address.toString());
        return false;
    }
    // A key named on loopback without --require-key is read as well, so an unusable file stops the
    // start there too.
    if (p.isSet(keyFile) &&
        !opcda::remote::hello::ReadKeyFile(p.value(keyFile), &o->security.accessKey, error))
        return false;
    // True when just one of the two is given. Past this point a test of --certificate alone covers
    // both.
    if (p.isSet(certificate) != p.isSet(privateKey)) {
        *error = QStringLiteral("--certificate and --private-key go together");
        return false;
    }
    if (p.isSet(certificate)) {
        QFile cert(p.value(certificate));
        QFile key(p.value(privateKey));
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1 or %2").arg(cert.fileName(), key.fileName());
            return false;
        }
        // Only the key is tested, as a certificate is public. Mode 0640 is refused, 0600 passes.
        if (key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
            *error = QStringLiteral("the private key %1 is readable by others (chmod 600 it)")
                         .arg(key.fileName());
            return false;
        }
        o->security.certificate = QSslCertificate(&cert, QSsl::Pem);
        // Kept in memory because the bytes may be parsed twice; a second read of the file would
        // start at its end and find nothing.
        const QByteArray pem = key.readAll();
        o->security.privateKey = QSslKey(pem, QSsl::Rsa, QSsl::Pem);
        // QSslKey must be told the algorithm and gives a null key when the data does not fit, so
        // RSA is tried first and EC after it.
        if (o->security.privateKey.isNull())
            o->security.privateKey = QSslKey(pem, QSsl::Ec, QSsl::Pem);
        if (o->security.certificate.isNull() || o->security.privateKey.isNull()) {
            *error = QStringLiteral("no PEM certificate and key in %1 and %2")
                         .arg(cert.fileName(), key.fileName());
            return false;
        }
    }

    o->registry = std::make_shared<opcda::ServerRegistry>();
    const QString regPath =
        p.isSet(registration) ? p.value(registration) : opcda::ServerRegistry::defaultPath();
    // Only a file named on the command line must exist. The default path goes straight to load(),
    // whose result decides.
    if (p.isSet(registration) && !QFileInfo::exists(regPath)) {
        *error = QStringLiteral("no registration file %1").arg(regPath);
        return false;
    }
    QString loadError;
    if (!o->registry->load(regPath, &loadError)) {
        *error = QStringLiteral("registration file %1: %2").arg(regPath, loadError);
        return false;
    }

    if (p.isSet(simulation)) {
        opcda::ServerRegistration entry;
        entry.progId = p.value(progId).trimmed();
        // fromString() gives a null id for malformed text as well as for a missing option, so the
        // one test below catches both.
        entry.clsid = QUuid::fromString(p.value(clsid).trimmed());
        if (entry.progId.isEmpty() || entry.clsid.isNull()) {
            *error = QStringLiteral("--simulation needs --progid and --clsid");
            return false;
        }
        QFile file(p.value(simulation));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(file.fileName());
            return false;
        }
        QJsonParseError jsonError;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &jsonError);
        // False after a parse error and also for valid JSON whose root is an array.
        if (!doc.isObject()) {
            *error = QStringLiteral("%1: %2").arg(file.fileName(), jsonError.errorString());
            return false;
        }
        entry.description = p.value(description);
        entry.categories = {opcda::CATID_OPCDAServer20, opcda::CATID_OPCDAServer10};
        entry.opcKey = true;
        entry.simulation = doc.object();
        // Stored as an absolute path, so it does not depend on the working directory later:
        // "conf/one.json" given in /srv yields /srv/conf.
        entry.simulationBaseDir = QFileInfo(file).absolutePath();
        // Added after load(), so this server is served next to those of the registration file.
        o->registry->add(entry);
    }
    return true;
}

} // namespace scopix::opcsimd
