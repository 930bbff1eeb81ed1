/*
 * Loads OPC server registrations from JSON and answers lookups by ProgID, CLSID, host and
 * category. The shared machine registry is built on first use: reload() runs loadMachine(), which
 * reads the per-user file through load() and then adds entries from the installed file. Lookups
 * scan the list in order and return the first match, so the order of entries decides between
 * duplicates. The pointers they return lead into that list and do not survive a reload.
 */
#include "serverregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

namespace scopix::opcda {

namespace {

// Registration files are small; anything larger is not one.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

// Writes to *out only on success. The error pointer is used unchecked, so it must not be null.
bool ReadJsonObject(const QString &path, QJsonObject *out, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return false;
    }
    // Tested before readAll(), so an oversized file is never pulled into memory.
    if (f.size() > kMaxFileSize) {
        *error = QStringLiteral("%1 is too large").arg(path);
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("%1: %2").arg(path, pe.error != QJsonParseError::NoError
                                                        ? pe.errorString()
                                                        : QStringLiteral("not an object"));
        return false;
    }
    *out = doc.object();
    return true;
}

} // namespace

std::optional<CATID> ParseCategory(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("DA10"), Qt::CaseInsensitive) == 0)
        return CATID_OPCDAServer10;
    if (t.compare(QLatin1String("DA20"), Qt::CaseInsensitive) == 0)
        return CATID_OPCDAServer20;
    // Text that is not a GUID parses to the null ID, so bad text and an all-zero GUID are refused
    // alike.
    const QUuid id(t);
    if (id.isNull())
        return std::nullopt;
    return id;
}

QString ServerRegistry::defaultPath()
{
    // Read on each call, so a changed variable takes effect at the next reload(). A variable set
    // to nothing counts as not set.
    const QByteArray env = qgetenv("SCOPIX_OPC_SERVERS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ScopixOPC/opcservers.json");
}

QString ServerRegistry::installedPath()
{
    // applicationDirPath() needs an application object. loadMachine() takes the empty path as
    // having no installed file, not as an error.
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/opc/servers.json");
}

// The installed entries are merged even when the per-user file fails to load. The ProgID test runs
// against the growing list, so a ProgID repeated within the installed file is also added only
// once. The serverList switches come from the per-user file alone.
bool ServerRegistry::loadMachine(const QString &userPath, const QString &installedPath,
                                 QString *error)
{
    QString userError, installedError;
    const bool userOk = load(userPath, &userError);
    ServerRegistry installed;
    const bool installedOk =
        installedPath.isEmpty() || installed.load(installedPath, &installedError);
    // The user's own registration of a ProgID wins over the installed one.
    for (const ServerRegistration &entry : installed.servers())
        if (!findProgId(entry.progId))
            m_servers.append(entry);
    // One message is reported: if both files fail, the per-user file's error is the one the caller
    // sees.
    if (error)
        *error = userOk ? installedError : userError;
    return userOk && installedOk;
}

bool ServerRegistry::load(const QString &path, QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    // The old content goes before anything is read. When a later entry is bad, load() returns
    // false but the entries before it stay in the list.
    m_servers.clear();
    m_list1 = m_list2 = true;
    // Comes after the reset, so a missing file leaves an empty list with both list interfaces
    // offered.
    if (!QFileInfo::exists(path))
        return true;
    QJsonObject root;
    if (!ReadJsonObject(path, &root, &err))
        return false;
    const QDir base = QFileInfo(path).absoluteDir();

    const QJsonObject list = root.value(QLatin1String("serverList")).toObject();
    // The default of true applies when the key is absent or its value is not a boolean.
    m_list2 = list.value(QLatin1String("list2")).toBool(true);
    m_list1 = list.value(QLatin1String("list1")).toBool(true);

    const QJsonArray servers = root.value(QLatin1String("servers")).toArray();
    for (const QJsonValue &v : servers) {
        const QJsonObject o = v.toObject();
        ServerRegistration r;
        r.progId = o.value(QLatin1String("progId")).toString();
        r.clsid = QUuid(o.value(QLatin1String("clsid")).toString());
        r.description = o.value(QLatin1String("description")).toString();
        r.opcKey = o.value(QLatin1String("opcKey")).toBool(false);
        // A malformed CLSID parses to the null ID and is caught here too, as is an array element
        // that is not an object, since its ProgID comes out empty.
        if (r.progId.isEmpty() || r.clsid.isNull()) {
            err = QStringLiteral("%1: a server without ProgID or CLSID").arg(path);
            return false;
        }
        for (const QJsonValue &c : o.value(QLatin1String("categories")).toArray()) {
            const auto cat = ParseCategory(c.toString());
            if (!cat) {
                err = QStringLiteral("%1: bad category %2").arg(path, c.toString());
                return false;
            }
            r.categories.append(*cat);
        }
        const QJsonValue sim = o.value(QLatin1String("simulation"));
        // Inline configs resolve their relative paths against the registration file's folder; a
        // config in its own file replaces this below.
        r.simulationBaseDir = base.absolutePath();
        if (sim.isObject()) {
            r.simulation = sim.toObject();
        } else if (sim.isString()) {
            const QString simPath = base.absoluteFilePath(sim.toString());
            if (!ReadJsonObject(simPath, &r.simulation, &err))
                return false;
            // Paths inside the config are relative to the config's own folder: with the
            // registration in /a and "sims/x.json" as the config, the base becomes /a/sims.
            r.simulationBaseDir = QFileInfo(simPath).absolutePath();
        }
        r.host = o.value(QLatin1String("host")).toString().trimmed();
        for (auto [key, out] :
             {std::pair{"keyFile", &r.keyFile}, std::pair{"certificate", &r.certificateFile}}) {
            // An absent name has to stay empty, because an empty string means not given; resolving
            // it against the folder would turn it into a path.
            const QString file = o.value(QLatin1String(key)).toString();
            if (!file.isEmpty())
                *out = base.absoluteFilePath(file);
        }
        m_servers.append(r);
    }
    return true;
}

static ServerRegistry *g_machine = nullptr;

ServerRegistry &ServerRegistry::machine()
{
    if (!g_machine)
        reload();
    return *g_machine;
}

void ServerRegistry::reload()
{
    // The object is created once and refilled afterwards, so references from machine() stay valid
    // across a reload, unlike pointers to its entries.
    if (!g_machine)
        g_machine = new ServerRegistry;
    QString error;
    // A failure is only logged; the registry then serves whatever entries could be read.
    if (!g_machine->loadMachine(defaultPath(), installedPath(), &error))
        qWarning("OPC server registration not read: %s", qPrintable(error));
}

// Entries without a host are skipped, so an empty argument finds nothing instead of the first
// local server. The argument is trimmed to match load(), which trims the stored name.
const ServerRegistration *ServerRegistry::findHost(const QString &host) const
{
    for (const ServerRegistration &s : m_servers)
        if (!s.host.isEmpty() && s.host.compare(host.trimmed(), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// The pointer leads into m_servers and may dangle once add() or load() changes the list.
const ServerRegistration *ServerRegistry::findProgId(const QString &progId) const
{
    for (const auto &s : m_servers)
        if (s.progId.compare(progId, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const ServerRegistration *ServerRegistry::findClsid(const CLSID &clsid) const
{
    for (const auto &s : m_servers)
        if (s.clsid == clsid)
            return &s;
    return nullptr;
}

HRESULT ServerRegistry::clsidFromProgId(const QString &progId, CLSID *clsid) const
{
    const ServerRegistration *s = findProgId(progId);
    // On failure *clsid is left as the caller had it.
    if (!s)
        return CO_E_CLASSSTRING;
    *clsid = s->clsid;
    return S_OK;
}

// Gives an empty list, not an error, when no server has the category.
QList<CLSID> ServerRegistry::classesOfCategory(const CATID &category) const
{
    QList<CLSID> out;
    for (const auto &s : m_servers)
        if (s.categories.contains(category))
            out.append(s.clsid);
    return out;
}

QStringList ServerRegistry::opcKeyProgIds() const
{
    QStringList out;
    for (const auto &s : m_servers)
        if (s.opcKey)
            out.append(s.progId);
    return out;
}

} // namespace scopix::opcda
