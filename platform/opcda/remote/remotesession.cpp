/*
 * Turns calls on one server object in a daemon into request and reply messages over a single
 * connection, and hands the daemon's data notifications to the sinks of its groups. Requests pass
 * through invoke(), which puts the operation and the server id in front of the arguments and folds
 * transport failures into result codes; the calling method then decodes the rest of the reply. A
 * session comes from create(), whose first exchange supplies the server id that later requests
 * carry. Notifications arrive by a separate path, onNotify(), and find their sink by server group
 * in m_sinks, which advise() fills and unadvise(), removeGroup() and the destructor empty.
 */
#include "remotesession.h"

namespace scopix::opcda::remote {

RemoteServerSession::RemoteServerSession(std::unique_ptr<RemoteConnection> conn,
                                         const WireLimits &limits)
    : m_conn(std::move(conn)), m_limits(limits)
{
    // Signal to signal, so a client listens to the session and need not know the connection behind
    // it.
    connect(m_conn.get(), &RemoteConnection::connectionLost, this,
            &RemoteServerSession::connectionLost);
    // The handler keeps a bare this, which holds because the session owns the connection that
    // stores it.
    m_conn->setNotifyHandler([this](const QByteArray &p) { onNotify(p); });
}

// Returns null on failure with the reason in *result. On success *result may still be a
// non-negative code other than S_OK, passed on as the daemon gave it.
std::unique_ptr<RemoteServerSession> RemoteServerSession::create(const QUrl &url,
                                                                 const QUuid &clsid, int timeoutMs,
                                                                 HRESULT32 *result,
                                                                 const ClientSecurity &security)
{
    auto conn = std::make_unique<RemoteConnection>(url, timeoutMs);
    // Security has to be set before open(), since it governs how the connection is made.
    conn->setSecurity(security);
    // A refusal is told apart from an unreachable daemon here: the first gives access denied, the
    // second server unavailable.
    if (!conn->open()) {
        *result = conn->isRefused() ? hr::E_ACCESSDENIED_ : hr::RPC_S_SERVER_UNAVAILABLE_;
        return nullptr;
    }
    std::unique_ptr<RemoteServerSession> s(new RemoteServerSession(std::move(conn), WireLimits{}));
    QByteArray reply;
    const HRESULT32 code = s->invoke(Op::CreateServer, WireWriter().uuid(clsid).take(), &reply);
    WireReader r(reply, s->m_limits);
    // Replies start with the result code. invoke() has read it through its own reader, so this new
    // reader over the same bytes must step past it first; the other decoding methods do the same.
    r.i32();
    s->m_serverId = r.u32();
    s->m_offers = r.u32();
    *result = code;
    // A success code with leftover bytes counts as a failure too. Returning null destroys s, and
    // its destructor still sends ReleaseServer if the connection is up, so a server object the
    // daemon did create is not left behind.
    if (code < 0 || !r.atEnd()) {
        if (code >= 0)
            *result = hr::E_FAIL_;
        return nullptr;
    }
    return s;
}

RemoteServerSession::~RemoteServerSession()
{
    // Sinks go before the release call, so a notification that still comes out finds nobody to
    // call while the session is being torn down.
    m_sinks.clear();
    // On a lost connection there is nobody to tell. Otherwise this is a normal call that may wait
    // up to the call time-out, and its result is ignored.
    if (!m_conn->isLost()) {
        QByteArray reply;
        invoke(Op::ReleaseServer, {}, &reply);
    }
}

// Sends one request and waits for its reply. The layout is the operation (2 bytes), the server id
// (4 bytes), then args as the caller wrote them. On success *reply holds the whole reply, result
// code included, for the caller to decode further.
HRESULT32 RemoteServerSession::invoke(Op op, const QByteArray &args, QByteArray *reply)
{
    QByteArray request = WireWriter().u16(quint16(op)).u32(m_serverId).take();
    request += args;
    switch (m_conn->call(request, reply)) {
    case CallStatus::TimedOut:
        return hr::RPC_E_TIMEOUT_;
    case CallStatus::Lost:
        return hr::RPC_E_DISCONNECTED_;
    case CallStatus::Ok:
        break;
    }
    WireReader r(*reply, m_limits);
    const HRESULT32 code = r.i32();
    // A reply too short to hold even the result code becomes E_FAIL rather than passing whatever
    // the reader returned as a result.
    return r.ok() ? code : hr::E_FAIL_;
}

// Non-negative codes other than S_OK are returned unchanged, so the caller can still see a
// qualified success. The fields of *result are written before the final length check, so they
// count only when the returned code is not negative.
HRESULT32 RemoteServerSession::addGroup(const GroupArgs &a, GroupResult *result)
{
    WireWriter w;
    w.str(a.name).boolean(a.active).u32(a.requestedRate).u32(a.clientGroup).f32(a.deadband);
    w.u32(a.locale);
    QByteArray reply;
    const HRESULT32 code = invoke(Op::AddGroup, w.take(), &reply);
    if (code < 0 || code == hr::RPC_E_TIMEOUT_)
        return code;
    WireReader r(reply, m_limits);
    r.i32();
    result->serverGroup = r.u32();
    result->revisedRate = r.u32();
    result->offered = r.u32();
    if (!r.atEnd())
        return hr::E_FAIL_;
    return code;
}

HRESULT32 RemoteServerSession::removeGroup(quint32 serverGroup, bool force)
{
    // Whatever the daemon answers, nothing more is delivered for this group:
    // callbacks already queued here are dropped as they come out.
    m_sinks.remove(serverGroup);
    QByteArray reply;
    return invoke(Op::RemoveGroup, WireWriter().u32(serverGroup).boolean(force).take(), &reply);
}

namespace {
// Request head of a write: op, server, group, count.
constexpr qint64 kWriteHeaderBytes = 2 + 4 + 4 + 4;

// Runs once(from, to, errors) over consecutive parts of count entries, each
// part ending where next(from) says, and gathers the per-entry errors in
// order. A failing first part fails the call; a later failing part, whose
// earlier parts have taken effect, gives its entries that failure and the
// call S_FALSE.
template <class Next, class Once>
HRESULT32 InParts(qsizetype count, Next next, Once once, QList<HRESULT32> *errors)
{
    errors->clear();
    HRESULT32 overall = hr::S_OK_;
    qsizetype from = 0;
    // The body runs at least once, so an empty list still makes one call and the daemon decides
    // what an empty request means.
    do {
        const qsizetype to = next(from);
        QList<HRESULT32> err;
        const HRESULT32 code = once(from, to, &err);
        if (code < 0) {
            if (from == 0)
                return code;
            // Replaces whatever the failed part had gathered, keeping errors aligned with the
            // entries. With 2500 entries in parts of 1000, a time-out in the second part gives
            // entries 1000 to 1999 the time-out code; the third part is still tried and the call
            // returns S_FALSE.
            err = QList<HRESULT32>(to - from, code);
        }
        if (code != hr::S_OK_)
            overall = hr::S_FALSE_;
        *errors += err;
        from = to;
    } while (from < count);
    return overall;
}
} // namespace

HRESULT32 RemoteServerSession::addItems(quint32 serverGroup, const QList<ItemDef> &items,
                                        QList<ItemResult> *results, QList<HRESULT32> *errors)
{
    results->clear();
    // A large group goes in calls of what one request may carry.
    const qsizetype step = qsizetype(qMax<quint32>(1, m_limits.maxItemsPerCall));
    const HRESULT32 code = InParts(
        items.size(), [&](qsizetype from) { return qMin(items.size(), from + step); },
        [&](qsizetype from, qsizetype to, QList<HRESULT32> *err) {
            QList<ItemResult> res;
            const HRESULT32 c = addItemsOnce(serverGroup, items.mid(from, to - from), &res, err);
            // A failed part may have returned fewer results or none. Padding it with default
            // entries keeps results the same length as errors, so index i means the same item in
            // both.
            res.resize(to - from);
            *results += res;
            return c;
        },
        errors);
    // Only a failing first part gets here with a negative code, and its padded entries are already
    // in results.
    if (code < 0)
        results->clear();
    return code;
}

HRESULT32 RemoteServerSession::addItemsOnce(quint32 serverGroup, const QList<ItemDef> &items,
                                            QList<ItemResult> *results, QList<HRESULT32> *errors)
{
    WireWriter w;
    w.u32(serverGroup).u32(quint32(items.size()));
    for (const ItemDef &d : items)
        w.str(d.accessPath)
            .str(d.itemId)
            .boolean(d.active)
            .u32(d.clientHandle)
            .u16(d.requestedType);
    QByteArray reply;
    const HRESULT32 code = invoke(Op::AddItems, w.take(), &reply);
    if (code < 0)
        return code;
    WireReader r(reply, m_limits);
    r.i32();
    // One entry is 14 bytes: handle 4, type 2, access rights 4, error 4.
    const quint32 n = r.count(m_limits.maxItemsPerCall, 14);
    // Results carry no client handle and are matched to the items by position alone, so a
    // different count makes the whole reply unusable.
    if (n != quint32(items.size()))
        return hr::E_FAIL_;
    for (quint32 i = 0; i < n; ++i) {
        ItemResult res;
        res.serverHandle = r.u32();
        res.canonicalType = r.u16();
        res.accessRights = r.u32();
        *results << res;
        *errors << r.i32();
    }
    return r.atEnd() ? code : hr::E_FAIL_;
}

// handles and values are parallel lists, cut at the same places so that each part keeps its pairs.
// errors ends up with one code per handle unless the first part fails, which leaves it empty.
HRESULT32 RemoteServerSession::write(quint32 serverGroup, const QList<quint32> &handles,
                                     const QList<WireValue> &values, QList<HRESULT32> *errors)
{
    if (handles.size() != values.size())
        return hr::E_INVALIDARG_;
    // A large write goes in calls of what one request may carry, by count and
    // by bytes (long texts).
    const qsizetype step = qsizetype(qMax<quint32>(1, m_limits.maxItemsPerCall));
    const qint64 budget = qint64(m_limits.maxFrameBytes) - kWriteHeaderBytes;
    // Finds the end of the part starting at from. An entry costs 4 bytes for its handle plus its
    // encoded value. With a budget of 100 and entries of 40 bytes each, two fit (80) and the third
    // would make 120, so the part ends after two.
    const auto next = [&](qsizetype from) {
        qsizetype to = from;
        qint64 bytes = 0;
        while (to < handles.size() && to - from < step) {
            const qint64 b = 4 + ValueBytes(values[to]);
            // The first entry is taken whatever its size. One value larger than the budget
            // therefore travels alone, and the part is never empty while entries remain, which
            // InParts() needs to make progress.
            if (to > from && bytes + b > budget)
                break;
            bytes += b;
            ++to;
        }
        return to;
    };
    return InParts(
        handles.size(), next,
        [&](qsizetype from, qsizetype to, QList<HRESULT32> *err) {
            return writeOnce(serverGroup, handles.mid(from, to - from), values.mid(from, to - from),
                             err);
        },
        errors);
}

HRESULT32 RemoteServerSession::writeOnce(quint32 serverGroup, const QList<quint32> &handles,
                                         const QList<WireValue> &values, QList<HRESULT32> *errors)
{
    WireWriter w;
    w.u32(serverGroup).u32(quint32(handles.size()));
    for (int i = 0; i < handles.size(); ++i) {
        w.u32(handles[i]);
        WriteValue(w, values[i]);
    }
    QByteArray reply;
    const HRESULT32 code = invoke(Op::Write, w.take(), &reply);
    if (code < 0)
        return code;
    WireReader r(reply, m_limits);
    r.i32();
    const quint32 n = r.count(m_limits.maxItemsPerCall, 4);
    // Errors come back in request order without handles, so the counts must agree before any of
    // them can be assigned.
    if (n != quint32(handles.size()))
        return hr::E_FAIL_;
    errors->clear();
    for (quint32 i = 0; i < n; ++i)
        *errors << r.i32();
    return r.atEnd() ? code : hr::E_FAIL_;
}

// Sinks are kept per group, not per cookie: a second advise on the same group replaces the first
// sink. *cookie is written only when the daemon accepts.
HRESULT32 RemoteServerSession::advise(quint32 serverGroup, Sink sink, quint32 *cookie)
{
    // The sink is in place before the call: the first callback may come at once.
    m_sinks.insert(serverGroup, std::move(sink));
    QByteArray reply;
    const HRESULT32 code = invoke(Op::Advise, WireWriter().u32(serverGroup).take(), &reply);
    if (code < 0) {
        m_sinks.remove(serverGroup);
        return code;
    }
    WireReader r(reply, m_limits);
    r.i32();
    *cookie = r.u32();
    return code;
}

// Delivery stops here before the daemon is asked and stays stopped even if the call fails. The
// cookie matters only to the daemon.
HRESULT32 RemoteServerSession::unadvise(quint32 serverGroup, quint32 cookie)
{
    m_sinks.remove(serverGroup);
    QByteArray reply;
    return invoke(Op::Unadvise, WireWriter().u32(serverGroup).u32(cookie).take(), &reply);
}

// The reads follow the wire order: three 8-byte times, three 4-byte numbers and three 2-byte
// version parts, 42 bytes in all, then the vendor text. *st is filled as it goes, so use it only
// when the result is not negative.
HRESULT32 RemoteServerSession::getStatus(ServerStatus *st)
{
    QByteArray reply;
    const HRESULT32 code = invoke(Op::GetStatus, {}, &reply);
    if (code < 0)
        return code;
    WireReader r(reply, m_limits);
    r.i32();
    st->startTime = r.u64();
    st->currentTime = r.u64();
    st->lastUpdateTime = r.u64();
    st->state = r.u32();
    st->groupCount = r.u32();
    st->bandWidth = r.u32();
    st->major = r.u16();
    st->minor = r.u16();
    st->build = r.u16();
    st->vendorInfo = r.str();
    return r.atEnd() ? code : hr::E_FAIL_;
}

HRESULT32 RemoteServerSession::getItemProperties(const QString &itemId,
                                                 const QList<quint32> &propertyIds,
                                                 QList<WireValue> *data, QList<HRESULT32> *errors)
{
    // Unlike addItems() and write(), a request over the limit is refused before anything is sent
    // instead of being split.
    if (quint32(propertyIds.size()) > m_limits.maxPropertiesPerCall)
        return hr::E_INVALIDARG_;
    WireWriter w;
    w.str(itemId).u32(quint32(propertyIds.size()));
    for (quint32 id : propertyIds)
        w.u32(id);
    QByteArray reply;
    const HRESULT32 code = invoke(Op::GetItemProperties, w.take(), &reply);
    if (code < 0)
        return code;
    WireReader r(reply, m_limits);
    r.i32();
    const quint32 n = r.count(m_limits.maxPropertiesPerCall, 6);
    if (n != quint32(propertyIds.size()))
        return hr::E_FAIL_;
    data->clear();
    errors->clear();
    // Value and error alternate on the wire, one pair per requested property in request order, so
    // both lists stay parallel to propertyIds.
    for (quint32 i = 0; i < n; ++i) {
        *data << ReadValue(r);
        *errors << r.i32();
    }
    return r.atEnd() ? code : hr::E_FAIL_;
}

HRESULT32 RemoteServerSession::queryOrganization(quint32 *organization)
{
    QByteArray reply;
    const HRESULT32 code = invoke(Op::QueryOrganization, {}, &reply);
    if (code < 0)
        return code;
    WireReader r(reply, m_limits);
    r.i32();
    *organization = r.u32();
    return r.atEnd() ? code : hr::E_FAIL_;
}

// The session keeps no browse position of its own. browseItemIds() sends none either, so its
// answer depends on the position the daemon holds after calls like this one.
HRESULT32 RemoteServerSession::changeBrowsePosition(quint32 direction, const QString &name)
{
    QByteArray reply;
    return invoke(Op::ChangeBrowsePosition, WireWriter().u32(direction).str(name).take(), &reply);
}

HRESULT32 RemoteServerSession::browseItemIds(const BrowseArgs &a, QStringList *names,
                                             bool *enumerator)
{
    WireWriter w;
    w.u32(a.browseType).str(a.filter).u16(a.dataTypeFilter).u32(a.accessRightsFilter);
    QByteArray reply;
    const HRESULT32 code = invoke(Op::BrowseItemIds, w.take(), &reply);
    if (code < 0)
        return code;
    WireReader r(reply, m_limits);
    r.i32();
    *enumerator = r.boolean();
    const quint32 n = r.count(kMaxNamesPerReply, 4);
    names->clear();
    // Stops at the first failed read, so a large count in a broken reply does not fill the list
    // with empty names. On E_FAIL names may hold the part read so far.
    for (quint32 i = 0; i < n && r.ok(); ++i)
        *names << r.str();
    return r.atEnd() ? code : hr::E_FAIL_;
}

HRESULT32 RemoteServerSession::getItemId(const QString &name, QString *itemId)
{
    QByteArray reply;
    const HRESULT32 code = invoke(Op::GetItemId, WireWriter().str(name).take(), &reply);
    if (code < 0)
        return code;
    WireReader r(reply, m_limits);
    r.i32();
    *itemId = r.str();
    return r.atEnd() ? code : hr::E_FAIL_;
}

HRESULT32 RemoteServerSession::enumClasses(bool list2, const QList<QUuid> &implemented,
                                           const QList<QUuid> &required, QList<QUuid> *classes,
                                           bool *enumerator)
{
    // Both lists are checked before any encoding, and too long a list is refused rather than cut
    // short.
    if (quint32(implemented.size()) > kMaxCategoriesPerCall ||
        quint32(required.size()) > kMaxCategoriesPerCall)
        return hr::E_INVALIDARG_;
    WireWriter w;
    // Each list is preceded by its own count, which is how the two can follow each other: two
    // implemented and no required categories go as 2, two ids, 0. Empty lists are still sent as a
    // zero count.
    w.boolean(list2).u32(quint32(implemented.size()));
    for (const QUuid &c : implemented)
        w.uuid(c);
    w.u32(quint32(required.size()));
    for (const QUuid &c : required)
        w.uuid(c);
    QByteArray reply;
    const HRESULT32 code = invoke(Op::EnumClasses, w.take(), &reply);
    if (code < 0)
        return code;
    WireReader r(reply, m_limits);
    r.i32();
    *enumerator = r.boolean();
    const quint32 n = r.count(kMaxNamesPerReply, 16);
    classes->clear();
    for (quint32 i = 0; i < n && r.ok(); ++i)
        *classes << r.uuid();
    return r.atEnd() ? code : hr::E_FAIL_;
}

HRESULT32 RemoteServerSession::getClassDetails(bool list2, const QUuid &clsid, QString *progId,
                                               QString *userType, QString *indep)
{
    QByteArray reply;
    const HRESULT32 code =
        invoke(Op::GetClassDetails, WireWriter().boolean(list2).uuid(clsid).take(), &reply);
    if (code < 0)
        return code;
    WireReader r(reply, m_limits);
    r.i32();
    *progId = r.str();
    *userType = r.str();
    *indep = r.str();
    return r.atEnd() ? code : hr::E_FAIL_;
}

HRESULT32 RemoteServerSession::clsidFromProgId(bool list2, const QString &progId, QUuid *clsid)
{
    QByteArray reply;
    const HRESULT32 code =
        invoke(Op::CLSIDFromProgID, WireWriter().boolean(list2).str(progId).take(), &reply);
    if (code < 0)
        return code;
    WireReader r(reply, m_limits);
    r.i32();
    *clsid = r.uuid();
    return r.atEnd() ? code : hr::E_FAIL_;
}

// Runs for notifications the connection hands over, outside the request and reply path of
// invoke().
void RemoteServerSession::onNotify(const QByteArray &payload)
{
    DataNotification n;
    if (!DecodeNotification(payload, m_limits, &n)) {
        // Dropping it would leave the group's values frozen with nothing to
        // show for it: a daemon that sends what we cannot read is a broken link.
        m_conn->fault(QStringLiteral("undecodable notification"));
        return;
    }
    if (n.serverId != m_serverId)
        return;
    // A group without a sink is normal: a notification may have been under way when unadvise() or
    // removeGroup() took the sink out. It is dropped quietly, unlike one that cannot be decoded.
    const auto sink = m_sinks.constFind(n.serverGroup);
    if (sink != m_sinks.constEnd()) {
        const Sink copy = sink.value(); // the sink may remove its own group
        copy(n);
    }
}

} // namespace scopix::opcda::remote
