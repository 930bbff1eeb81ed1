/*
 * Turns the JSON description of a simulated server into a ServerConfig. ParseServerConfig reads
 * the server-wide settings itself and hands the items array to Parser, whose branch and leaf
 * methods walk the tree recursively and build the Branch and Leaf objects. The readers for result
 * codes, types, qualities and access leave their output alone when the key is absent, so the
 * struct defaults stand. Trouble is reported through fail, which keeps the first message; that
 * message decides at the end whether the config is accepted.
 */
#include "simconfig.h"

#include "sxutils.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace scopix::opcda::sim {

namespace {

// A config comes from a file anyone may edit; keep it to sizes a demo needs.
constexpr int kMaxItems = 100000;
// The root's own items are depth 0 and depth 32 still passes, so branches may nest 32 levels. This
// also bounds the recursion of code that later walks the tree.
constexpr int kMaxDepth = 32;
// Counted per item, for the script of one generator.
constexpr int kMaxSteps = 10000;

// Carries what the recursive readers share: the first error and the config being built. In its
// bool methods false means that fail has stored a message, so a caller can pass the false on
// without adding its own.
struct Parser
{
    // Empty stands for success so far, so fail must not be given an empty text.
    QString error;
    // Not owned. It must be set before branch or leaf runs: they read the separator and the flat
    // flag from it and append to allLeaves.
    ServerConfig *cfg = nullptr;

    bool fail(const QString &text)
    {
        // The first message wins, because some readers still run after a failure, as those for the
        // server's fault codes do.
        if (error.isEmpty())
            error = text;
        return false;
    }

    // An absent or null code leaves *out without a value, which the server takes as "no fault
    // configured". Text goes to ParseHResult.
    bool code(const QJsonValue &v, std::optional<HRESULT> *out, const QString &where)
    {
        if (v.isUndefined() || v.isNull())
            return true;
        // A number passes through qint64 first, so an unsigned spelling such as 2147500037
        // (0x80004005) does not overflow in the step from double.
        const auto hr = v.isDouble() ? std::optional<HRESULT>(HRESULT(qint64(v.toDouble())))
                                     : ParseHResult(v.toString());
        if (!hr)
            return fail(QStringLiteral("%1: bad result code").arg(where));
        *out = hr;
        return true;
    }

    // An absent type keeps what the caller put in *out: the default of a new Leaf, or the leaf's
    // type for a step. A number is taken as the raw VARTYPE, so types that value() does not store
    // can be configured too.
    bool varType(const QJsonValue &v, VARTYPE *out, const QString &where)
    {
        if (v.isUndefined())
            return true;
        const auto vt =
            v.isDouble() ? std::optional<VARTYPE>(VARTYPE(v.toInt())) : ParseVarType(v.toString());
        if (!vt)
            return fail(QStringLiteral("%1: bad type").arg(where));
        *out = *vt;
        return true;
    }

    // A JSON value as a variant of the type; "NaN", "Inf", "-Inf" for reals.
    bool value(const QJsonValue &v, VARTYPE vt, OpcVariant *out, const QString &where)
    {
        OpcVariant src;
        // A missing value becomes zero converted to the item's type, so an item needs no "value"
        // key.
        if (v.isUndefined() || v.isNull()) {
            src = OpcVariant::fromI4(0);
        } else if (v.isBool()) {
            src = OpcVariant::fromBool(v.toBool());
        } else if (v.isDouble()) {
            src = OpcVariant::fromR8(v.toDouble());
        } else if (v.isString()) {
            // Trimming serves the comparison with the three words alone; other text is stored with
            // its spaces.
            const QString t = v.toString().trimmed();
            if (t.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0)
                src = OpcVariant::fromR8(std::numeric_limits<double>::quiet_NaN());
            else if (t.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0)
                src = OpcVariant::fromR8(std::numeric_limits<double>::infinity());
            else if (t.compare(QLatin1String("-inf"), Qt::CaseInsensitive) == 0)
                src = OpcVariant::fromR8(-std::numeric_limits<double>::infinity());
            else
                src = OpcVariant::fromString(v.toString());
        } else {
            return fail(QStringLiteral("%1: bad value").arg(where));
        }
        // This comes after the look at the JSON kind, so an array or object is refused even for a
        // type whose value is then dropped.
        const bool stored = vt == VT_EMPTY || vt == VT_BSTR || vt == VT_BOOL || vt == VT_R4 ||
                            vt == VT_R8 || vt == VT_DATE || vt == VT_I1 || vt == VT_I2 ||
                            vt == VT_I4 || vt == VT_I8 || vt == VT_UI1 || vt == VT_UI2 ||
                            vt == VT_UI4 || vt == VT_UI8 || vt == VT_INT || vt == VT_UINT;
        if (!stored) {
            // Types this layer does not carry: the tag alone, as a server of
            // an unsupported type would send it.
            *out = OpcVariant::typeOnly(vt);
            return true;
        }
        // A failed conversion rejects the config here. At run time Space::generated sends the bare
        // type tag in that case instead.
        const auto conv = src.changeType(vt);
        if (!conv)
            return fail(QStringLiteral("%1: value does not fit %2").arg(where, VarTypeName(vt)));
        *out = *conv;
        return true;
    }

    // Accepts a number or text from 0 to 65535. An absent key keeps the default, while null is an
    // error.
    bool quality(const QJsonValue &v, OPCQUALITY *out, const QString &where)
    {
        if (v.isUndefined())
            return true;
        bool ok = v.isDouble();
        int q = v.toInt();
        // Base 0 follows the C prefixes: "0xC0" and "192" give the same quality, and a leading 0
        // means octal, so "010" is 8.
        if (v.isString())
            q = v.toString().toInt(&ok, 0);
        if (!ok || q < 0 || q > 0xFFFF)
            return fail(QStringLiteral("%1: bad quality").arg(where));
        *out = OPCQUALITY(q);
        return true;
    }

    // Fills the leaf's generator. The leaf's type must be parsed already, since steps without a
    // type of their own take it.
    bool generator(const QJsonObject &o, Leaf *leaf, const QString &where)
    {
        Generator &g = leaf->generator;
        // A "kind" that is absent or not text counts as constant; unknown text is an error.
        const QString kind = o.value(QLatin1String("kind")).toString(QStringLiteral("constant"));
        static const QMap<QString, GeneratorKind> kinds = {
            {QStringLiteral("constant"), GeneratorKind::Constant},
            {QStringLiteral("ramp"), GeneratorKind::Ramp},
            {QStringLiteral("sine"), GeneratorKind::Sine},
            {QStringLiteral("randomwalk"), GeneratorKind::RandomWalk},
            {QStringLiteral("toggle"), GeneratorKind::Toggle},
            {QStringLiteral("steps"), GeneratorKind::Steps},
        };
        // The table's keys are lower case and the input is lowered to match, so "randomWalk" finds
        // "randomwalk".
        if (!kinds.contains(kind.toLower()))
            return fail(QStringLiteral("%1: unknown generator %2").arg(where, kind));
        g.kind = kinds.value(kind.toLower());
        g.min = o.value(QLatin1String("min")).toDouble(0);
        g.max = o.value(QLatin1String("max")).toDouble(100);
        g.offset = o.value(QLatin1String("offset")).toDouble(0);
        g.amplitude = o.value(QLatin1String("amplitude")).toDouble(1);
        g.step = o.value(QLatin1String("step")).toDouble(1);
        // Whole numbers are checked before the conversion: one far outside
        // its type would otherwise convert to anything.
        const auto whole = [&](const char *key, double dflt, double lo, double hi, double *out) {
            *out = o.value(QLatin1String(key)).toDouble(dflt);
            // Both bounds are inclusive. *out is set even when the check fails, so use it after a
            // true result.
            return std::isfinite(*out) && *out >= lo && *out <= hi;
        };
        constexpr double maxPeriodMs = 1e12; // about 30 years
        double periodMs = 0, intervalMs = 0, seed = 0;
        // Neither may be 0: Space::generated divides by periodMs, and its walk loop advances by
        // intervalMs and would not end.
        if (!whole("periodMs", 10000, 1, maxPeriodMs, &periodMs) ||
            !whole("intervalMs", 1000, 1, maxPeriodMs, &intervalMs))
            return fail(QStringLiteral("%1: period must be positive").arg(where));
        if (!whole("seed", 1, 0, std::numeric_limits<quint32>::max(), &seed))
            return fail(QStringLiteral("%1: seed must be a 32-bit unsigned number").arg(where));
        g.periodMs = qint64(periodMs);
        g.intervalMs = qint64(intervalMs);
        g.seed = quint32(seed);
        g.repeat = o.value(QLatin1String("repeat")).toBool(false);
        if (g.periodMs <= 0 || g.intervalMs <= 0)
            return fail(QStringLiteral("%1: period must be positive").arg(where));
        // The steps are read whatever the kind is, so a bad step fails the config even under
        // another generator.
        const QJsonArray steps = o.value(QLatin1String("steps")).toArray();
        if (steps.size() > kMaxSteps)
            return fail(QStringLiteral("%1: too many steps").arg(where));
        for (const QJsonValue &sv : steps) {
            const QJsonObject so = sv.toObject();
            Step s;
            // Reset for each step, so a type given in one step does not carry over to the next.
            VARTYPE vt = leaf->type;
            if (!varType(so.value(QLatin1String("type")), &vt, where) ||
                !value(so.value(QLatin1String("value")), vt, &s.value, where) ||
                !quality(so.value(QLatin1String("quality")), &s.quality, where))
                return false;
            g.steps.append(s);
        }
        // Space::current takes the step index modulo the list size, so an empty script must not
        // get past this point.
        if (g.kind == GeneratorKind::Steps && g.steps.isEmpty())
            return fail(QStringLiteral("%1: steps generator without steps").arg(where));
        return true;
    }

    // A number is taken as the raw bit mask. Text is "r", "w" or "rw" in either case; an empty
    // text grants neither right, unlike an absent key, which keeps both.
    bool access(const QJsonValue &v, DWORD *out, const QString &where)
    {
        if (v.isUndefined())
            return true;
        if (v.isDouble()) {
            *out = DWORD(v.toInt());
            return true;
        }
        const QString t = v.toString().toLower();
        if (t != QLatin1String("r") && t != QLatin1String("w") && t != QLatin1String("rw") &&
            !t.isEmpty())
            return fail(QStringLiteral("%1: bad access %2").arg(where, t));
        *out = (t.contains(QLatin1Char('r')) ? OPC_READABLE : 0) |
               (t.contains(QLatin1Char('w')) ? OPC_WRITEABLE : 0);
        return true;
    }

    // Builds one item and adds it to its branch and to allLeaves as the last act, so an item that
    // fails to parse reaches neither list.
    bool leaf(const QJsonObject &o, const QString &parentId, Branch *parent)
    {
        auto l = std::make_shared<Leaf>();
        l->name = o.value(QLatin1String("name")).toString();
        if (l->name.isEmpty())
            return fail(QStringLiteral("an item without a name under \"%1\"").arg(parentId));
        // By default the ID is the path: "Temp" under "Plant" with separator "." gives
        // "Plant.Temp". An explicit itemId is used as it is, without the parent's prefix.
        l->itemId =
            o.value(QLatin1String("itemId"))
                .toString(parentId.isEmpty() ? l->name : parentId + cfg->separator + l->name);
        const QString where = l->itemId;
        // The type has to come first, because the value is converted to it.
        if (!varType(o.value(QLatin1String("type")), &l->type, where) ||
            !access(o.value(QLatin1String("access")), &l->access, where) ||
            !value(o.value(QLatin1String("value")), l->type, &l->value, where) ||
            !quality(o.value(QLatin1String("quality")), &l->quality, where))
            return false;
        // Both limits are set even if one key is given, the other becoming 0. SimServer::property
        // relies on this: it tests euLow and then reads either one.
        if (o.contains(QLatin1String("euLow")) || o.contains(QLatin1String("euHigh"))) {
            l->euLow = o.value(QLatin1String("euLow")).toDouble(0);
            l->euHigh = o.value(QLatin1String("euHigh")).toDouble(0);
        }
        // contains() tells an absent key from an explicit null: absent leaves both fields alone,
        // null makes property 1 fail.
        if (o.contains(QLatin1String("cdt"))) {
            const QJsonValue c = o.value(QLatin1String("cdt"));
            if (c.isNull())
                l->cdtMissing = true;
            else if (c.isString())
                l->cdt = OpcVariant::fromString(c.toString());
            else
                l->cdt = OpcVariant::fromI2(std::int16_t(c.toInt()));
        }
        if (o.contains(QLatin1String("generator")) &&
            !generator(o.value(QLatin1String("generator")).toObject(), l.get(), where))
            return false;
        const QJsonObject f = o.value(QLatin1String("faults")).toObject();
        ItemFaults &fi = l->faults;
        if (!code(f.value(QLatin1String("add")), &fi.add, where) ||
            !code(f.value(QLatin1String("writeError")), &fi.writeError, where) ||
            !code(f.value(QLatin1String("writeResult")), &fi.writeResult, where) ||
            !code(f.value(QLatin1String("getItemId")), &fi.getItemId, where))
            return false;
        fi.getItemIdEmpty = f.value(QLatin1String("getItemIdEmpty")).toBool(false);
        fi.writeHangMs = f.value(QLatin1String("writeHangMs")).toInt(0);
        // Read as a double because a handle may exceed the range of int. Without the key the
        // optional stays empty and the callback carries the client's own handle.
        if (f.contains(QLatin1String("clientHandle")))
            fi.clientHandle = OPCHANDLE(qint64(f.value(QLatin1String("clientHandle")).toDouble()));
        const QJsonObject props = f.value(QLatin1String("properties")).toObject();
        // Keys are decimal property IDs, as in "5".
        for (auto it = props.begin(); it != props.end(); ++it) {
            std::optional<HRESULT> hr;
            bool ok = false;
            const DWORD pid = it.key().toUInt(&ok);
            // code() accepts null, but a property fault without a result means nothing, so an
            // empty hr is refused as well.
            if (!ok || !code(it.value(), &hr, where) || !hr)
                return fail(QStringLiteral("%1: bad property fault").arg(where));
            fi.properties.insert(pid, *hr);
        }
        // Checked before appending, so item 100000 is accepted and item 100001 fails the config.
        if (cfg->allLeaves.size() >= kMaxItems)
            return fail(QStringLiteral("too many items"));
        // Both lists share one Leaf object. Its address is the key of the live state in the
        // server, so it must not be copied here.
        parent->leaves.append(l);
        cfg->allLeaves.append(l);
        return true;
    }

    // Reads the entries of one branch into b, whose itemId must be set by now because the
    // children's IDs start with it. An entry that is not an object reads as an empty one and fails
    // in leaf for want of a name.
    bool branch(const QJsonArray &items, Branch *b, int depth)
    {
        if (depth > kMaxDepth)
            return fail(QStringLiteral("address space too deep"));
        for (const QJsonValue &v : items) {
            const QJsonObject o = v.toObject();
            // The "items" key alone makes an entry a branch, even when its list is empty.
            if (!o.contains(QLatin1String("items"))) {
                if (!leaf(o, b->itemId, b))
                    return false;
                continue;
            }
            if (cfg->flat)
                return fail(QStringLiteral("a flat address space has no branches"));
            auto child = std::make_shared<Branch>();
            child->name = o.value(QLatin1String("name")).toString();
            if (child->name.isEmpty())
                return fail(QStringLiteral("a branch without a name"));
            // The root's ID is empty, so top-level branches get no leading separator.
            child->itemId =
                b->itemId.isEmpty() ? child->name : b->itemId + cfg->separator + child->name;
            const QJsonObject f = o.value(QLatin1String("faults")).toObject();
            if (!code(f.value(QLatin1String("browse")), &child->browseFault, child->itemId) ||
                !code(f.value(QLatin1String("changeDown")), &child->changeDownFault, child->itemId))
                return false;
            // Attached before its children are read, so a failure further down leaves a partial
            // tree in the config.
            b->branches.append(child);
            if (!branch(o.value(QLatin1String("items")).toArray(), child.get(), depth + 1))
                return false;
        }
        return true;
    }
};

// Numbers pass unchecked so that a config can report states outside the table; names are matched
// without regard to case.
std::optional<DWORD> ParseState(const QJsonValue &v)
{
    if (v.isDouble())
        return DWORD(v.toInt());
    static const QMap<QString, DWORD> states = {
        {QStringLiteral("running"), OPC_STATUS_RUNNING},
        {QStringLiteral("failed"), OPC_STATUS_FAILED},
        {QStringLiteral("noconfig"), OPC_STATUS_NOCONFIG},
        {QStringLiteral("suspended"), OPC_STATUS_SUSPENDED},
        {QStringLiteral("test"), OPC_STATUS_TEST},
    };
    const QString t = v.toString().toLower();
    if (!states.contains(t))
        return std::nullopt;
    return states.value(t);
}

} // namespace

// Starts from a default ServerConfig, so nothing of the caller's earlier content remains. When it
// returns false, *config may be partly filled and must not be used, and *error holds the message;
// error must not be null.
bool ParseServerConfig(const QJsonObject &json, ServerConfig *config, QString *error)
{
    *config = ServerConfig();
    Parser p;
    p.cfg = config;
    const QString org = json.value(QLatin1String("organization")).toString("hierarchical");
    if (org != QLatin1String("hierarchical") && org != QLatin1String("flat")) {
        *error = QStringLiteral("bad organization %1").arg(org);
        return false;
    }
    // Both must be set before the items are parsed: flat forbids branches there, and the separator
    // goes into the IDs.
    config->flat = org == QLatin1String("flat");
    config->separator = json.value(QLatin1String("separator")).toString(QStringLiteral("."));
    config->vendorInfo = json.value(QLatin1String("vendorInfo")).toString(config->vendorInfo);
    if (json.contains(QLatin1String("state"))) {
        const auto s = ParseState(json.value(QLatin1String("state")));
        if (!s) {
            *error = QStringLiteral("bad state");
            return false;
        }
        config->state = *s;
    }
    // Parts the array leaves out keep their defaults: [2] gives 2.0.0.
    const QJsonArray ver = json.value(QLatin1String("version")).toArray();
    if (ver.size() > 0)
        config->major = WORD(ver.at(0).toInt());
    if (ver.size() > 1)
        config->minor = WORD(ver.at(1).toInt());
    if (ver.size() > 2)
        config->build = WORD(ver.at(2).toInt());
    config->minUpdateRate = DWORD(json.value(QLatin1String("minUpdateRate")).toInt(100));
    config->initialUpdate = json.value(QLatin1String("initialUpdate")).toBool(true);

    const QJsonObject f = json.value(QLatin1String("faults")).toObject();
    ServerFaults &sf = config->faults;
    for (const QJsonValue &v : f.value(QLatin1String("missingInterfaces")).toArray())
        sf.missingInterfaces.append(v.toString());
    // The results of these calls are not looked at one by one, since a failure stays in p.error
    // and is tested once below.
    p.code(f.value(QLatin1String("addGroup")), &sf.addGroup, QStringLiteral("addGroup"));
    p.code(f.value(QLatin1String("getStatus")), &sf.getStatus, QStringLiteral("getStatus"));
    p.code(f.value(QLatin1String("queryOrganization")), &sf.queryOrganization,
           QStringLiteral("queryOrganization"));
    p.code(f.value(QLatin1String("removeGroup")), &sf.removeGroup, QStringLiteral("removeGroup"));
    p.code(f.value(QLatin1String("advise")), &sf.advise, QStringLiteral("advise"));
    p.code(f.value(QLatin1String("getItemProperties")), &sf.getItemProperties,
           QStringLiteral("getItemProperties"));
    // Kept as a plain number so that the server can report a value that is no real organization,
    // such as 3.
    if (f.contains(QLatin1String("organization")))
        sf.organization = DWORD(f.value(QLatin1String("organization")).toInt());
    sf.addGroupNoInterface = f.value(QLatin1String("addGroupNoInterface")).toBool(false);
    sf.browseNoEnumerator = f.value(QLatin1String("browseNoEnumerator")).toBool(false);

    config->root = std::make_shared<Branch>();
    // Skipped after a bad fault code, as the config is rejected anyway.
    if (p.error.isEmpty())
        p.branch(json.value(QLatin1String("items")).toArray(), config->root.get(), 0);
    if (!p.error.isEmpty()) {
        *error = p.error;
        return false;
    }
    return true;
}

} // namespace scopix::opcda::sim
