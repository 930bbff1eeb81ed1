/*
 * Runs an OPC DA server inside the process, driven by a JSON config. CreateSimulationServer parses
 * the config into a Space, which the SimServer and the SimGroups it adds share. A client adds a
 * group, adds items and calls Advise; the group's timer then runs update, which asks
 * Space::current for the items' values and sends the changed ones to the sink. A write is stored
 * in the Space, so other groups with the same item see it too. The state has no lock and the
 * timers need an event loop, so these objects belong on one thread that runs one.
 */
#include "simserver.h"

#include "calllog.h"
#include "simconfig.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace scopix::opcda {

using namespace sim;

// How long a simulated hanging call may block, in milliseconds. The environment variable counts if
// it holds a positive integer; unset, not a number, zero or negative gives 5000.
int SimulationCallTimeoutMs()
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("SCOPIX_OPC_CALL_TIMEOUT_MS", &ok);
    return ok && v > 0 ? v : 5000;
}

namespace {

// Text for the call log: the interface's name if it is in the table, otherwise the ID in braces
// and upper case.
QString IidName(const IID &iid)
{
    static const QList<std::pair<IID, const char *>> names = {
        {IID_IUnknown, "IUnknown"},
        {IID_IOPCServer, "IOPCServer"},
        {IID_IOPCItemMgt, "IOPCItemMgt"},
        {IID_IOPCSyncIO, "IOPCSyncIO"},
        {IID_IOPCItemProperties, "IOPCItemProperties"},
        {IID_IOPCBrowseServerAddressSpace, "IOPCBrowseServerAddressSpace"},
        {IID_IConnectionPointContainer, "IConnectionPointContainer"},
        {IID_IConnectionPoint, "IConnectionPoint"},
        {IID_IOPCDataCallback, "IOPCDataCallback"},
    };
    for (const auto &n : names)
        if (n.first == iid)
            return QString::fromLatin1(n.second);
    return iid.toString(QUuid::WithBraces).toUpper();
}

// Walks over its own copy of a browse result, so later browse calls do not change what it returns.
class StringEnum : public IEnumString
{
public:
    explicit StringEnum(QStringList names) : m_names(std::move(names)) {}
    HRESULT Next(DWORD count, QStringList *out) override
    {
        out->clear();
        while (DWORD(out->size()) < count && m_pos < m_names.size())
            out->append(m_names.at(m_pos++));
        // S_FALSE means fewer names than asked for. With 5 names and a count of 3 the calls give 3
        // with S_OK, 2 with S_FALSE, then 0 with S_FALSE. If the last call takes exactly the rest
        // it still gets S_OK, and the end shows on the next one.
        return DWORD(out->size()) == count ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_pos = 0;
        return S_OK;
    }

private:
    QStringList m_names;
    qsizetype m_pos = 0;
};

// The server's one random engine: a draw in [0, 1) for step n of the walk
// seeded seed. Counter-based, so an item keeps only its step count instead of
// an engine of its own, and a seed still gives the same walk.
double WalkDraw(quint32 seed, quint64 n)
{
    // splitmix64 of the seed and the step
    quint64 z = (quint64(seed) << 32 ^ n) + 0x9E3779B97F4A7C15ull * (n + 1);
    // The shifts and constants fix the sequence; changing one of them changes the walk that a
    // given seed produces.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Dropping 11 bits leaves 53, as many as a double holds exactly. The largest result is (2^53 -
    // 1) / 2^53, so 1 is not reached.
    return double(z >> 11) * 0x1.0p-53;
}

// The live state of the address space, shared by the server and its groups.
struct Space
{
    QString progId;
    // Owns the tree through shared pointers, which keeps the Leaf addresses used as keys in live
    // valid.
    ServerConfig cfg;
    // Filled once by CreateSimulationServer, for lookups by full item ID.
    QHash<QString, std::shared_ptr<Leaf>> byId;
    // The common time base: the generators count from the creation of the server, not from when an
    // item is added.
    QElapsedTimer clock;
    FILETIME startTime = 0;

    // What changes about an item at run time, apart from its Leaf, which stays as configured.
    // There is one record per leaf, not per group.
    struct Live
    {
        // The client's value in the item's type. For a time-driven item it stands in for the
        // generated value until current() sees that one change.
        std::optional<OpcVariant> written;
        // The result of the previous read, valid once hasGenerated is set; current() compares with
        // it to notice that the generator moved.
        OpcVariant lastGenerated;
        bool hasGenerated = false;
        quint64 walkSteps = 0; // the walk's state: how many steps it took
        double walk = 0;
        qint64 walkAt = 0;
        bool walkStarted = false;
    };
    // Node-based, so that a group keeps a reference to its items' state
    // instead of looking it up at every update.
    std::unordered_map<const Leaf *, Live> live;

    void log(const QString &method, const QStringList &args, HRESULT hr)
    {
        CallLog::record({progId, method, args, hr});
    }

    // False for an interface the config lists as missing; the name must match the config's text
    // exactly.
    bool offers(const char *name) const
    {
        return !cfg.faults.missingInterfaces.contains(QLatin1String(name));
    }

    // The generated value of a time-driven item now.
    OpcVariant generated(const Leaf &l, Live &st)
    {
        const Generator &g = l.generator;
        // One reading serves the whole call, so the loop of the walk below has a fixed end.
        const qint64 t = clock.elapsed();
        double v = 0;
        switch (g.kind) {
        // A constant has no time course. Scripted items are handled in current() before it gets
        // here.
        case GeneratorKind::Constant:
        case GeneratorKind::Steps:
            return l.value;
        case GeneratorKind::Ramp:
            // With min 0, max 100 and periodMs 10000, t = 12500 leaves 2500 of the period and
            // gives 25. At the end of a period the value drops back to min without reaching max.
            v = g.min + (g.max - g.min) * double(t % g.periodMs) / double(g.periodMs);
            break;
        case GeneratorKind::Sine:
            // With offset 50, amplitude 10 and periodMs 10000 the value starts at 50 and peaks at
            // 60 at t = 2500.
            v = g.offset +
                g.amplitude * std::sin(2 * std::numbers::pi * double(t) / double(g.periodMs));
            break;
        case GeneratorKind::RandomWalk:
            // The walk starts from the configured value, or from min if that is no number. Its
            // time starts at 0, the creation of the server, so the first read makes up for the
            // steps missed since then.
            if (!st.walkStarted) {
                st.walkStarted = true;
                st.walk = l.value.toDouble().value_or(g.min);
                st.walkAt = 0;
                st.walkSteps = 0;
            }
            // One step per full interval that has passed, so the walk depends on time and not on
            // how often it is read. With intervalMs 1000 a first read at t = 5500 takes 5 steps
            // and leaves walkAt at 5000.
            while (st.walkAt + g.intervalMs <= t) {
                st.walkAt += g.intervalMs;
                // Maps the draw from [0, 1) to [-1, 1): a draw of 0.75 with step 2 moves the walk
                // up by 1.
                st.walk += (WalkDraw(g.seed, st.walkSteps++) * 2 - 1) * g.step;
                // Limited after each step and not just at the end, so a walk pushed against a
                // limit turns back from there and the number of steps per read does not matter.
                st.walk = std::clamp(st.walk, g.min, g.max);
            }
            v = st.walk;
            break;
        case GeneratorKind::Toggle: {
            // Here periodMs is the length of one state: with 10000 the item is off up to t = 9999,
            // on from 10000 to 19999, then off again.
            const bool on = (t / g.periodMs) % 2 == 1;
            // For a type that cannot take a bool the bool itself is sent.
            const auto b = OpcVariant::fromBool(on).changeType(l.type);
            return b ? *b : OpcVariant::fromBool(on);
        }
        }
        // If the number cannot be converted, the item carries its type tag without a value.
        const auto conv = OpcVariant::fromR8(v).changeType(l.type);
        return conv ? *conv : OpcVariant::typeOnly(l.type);
    }

    // Current value and quality; stepIndex counts the caller's updates and
    // picks the step of a scripted item.
    std::pair<OpcVariant, OPCQUALITY> current(const Leaf &l, qsizetype stepIndex)
    {
        // The lookup creates an empty record the first time an item is read.
        return current(l, live[&l], stepIndex);
    }
    // For callers that hold the record already, as groups do. Reading has an effect: it updates
    // lastGenerated and may drop a written value.
    std::pair<OpcVariant, OPCQUALITY> current(const Leaf &l, Live &st, qsizetype stepIndex)
    {
        if (l.generator.kind == GeneratorKind::Steps) {
            const auto &steps = l.generator.steps;
            // With 3 steps, index 4 gives step 1 when repeating and stays at the last step, 2,
            // when not.
            const qsizetype i = l.generator.repeat ? stepIndex % steps.size()
                                                   : std::min(stepIndex, steps.size() - 1);
            if (st.written)
                return {*st.written, OPC_QUALITY_GOOD};
            return {steps.at(i).value, steps.at(i).quality};
        }
        const OpcVariant g = generated(l, st);
        // Compares this read with the one before. A toggle with periodMs 10000 written at 12 s,
        // and read regularly, keeps the written value until the first read from 20 s on; a ramp
        // usually drops it at the next read.
        if (st.hasGenerated && !(g == st.lastGenerated))
            st.written.reset(); // the generator moved on
        st.lastGenerated = g;
        st.hasGenerated = true;
        // A write replaces the value alone here; the quality stays the configured one.
        return {st.written ? *st.written : g, l.quality};
    }
};

// One item as a member of one group. Adding the same ID twice makes two entries, which differ in
// handle, step and last sent value but share the leaf and its live state.
struct GroupItem
{
    std::shared_ptr<Leaf> leaf;
    Space::Live *live = nullptr; // of leaf, in the space
    OPCHANDLE client = 0;
    bool active = true;
    // VT_EMPTY means that the value goes out in the item's own type.
    VARTYPE requested = VT_EMPTY;
    // Position in a script, counted per group entry, so two groups run through the same script
    // independently.
    qsizetype step = 0;
    // False until a value was sent or recorded by markSent; it makes a newly added item go out
    // with the next update even if its value has not changed.
    bool sent = false;
    // The value before conversion to the requested type, so that changes are judged in the item's
    // own type.
    OpcVariant lastValue;
    OPCQUALITY lastQuality = 0;
};

// A group that is also its own connection point. It is made by SimServer::AddGroup, which must set
// m_self at once: the interfaces it hands out and the timer callbacks are derived from it. After
// remove() it may live on in a client's hands but refuses further work.
class SimGroup : public IOPCItemMgt,
                 public IOPCSyncIO,
                 public IConnectionPointContainer,
                 public IConnectionPoint
{
public:
    SimGroup(std::shared_ptr<Space> space, OPCHANDLE serverHandle, OPCHANDLE clientGroup,
             DWORD rate, bool active)
        : m_space(std::move(space)), m_serverHandle(serverHandle), m_clientGroup(clientGroup),
          m_active(active)
    {
        // Created stopped; Advise starts it. The group owns it through a plain pointer, and
        // remove() gives it up.
        m_timer = new QTimer;
        // The interval is an int while rate is an unsigned 32-bit number, so it is capped at a
        // day, 86400000 ms.
        m_timer->setInterval(int(std::min<DWORD>(rate, 24 * 3600 * 1000)));
    }

    // May be the second call, after RemoveGroup; remove() does nothing new then because m_timer is
    // already null.
    ~SimGroup() override { remove(); }

    // Weak, since a strong reference to itself would keep the group alive for good.
    std::weak_ptr<SimGroup> m_self;

    std::shared_ptr<IUnknown> QueryInterface(const IID &iid) override
    {
        auto self = m_self.lock();
        if (!self)
            return {};
        // The group has several interface bases, so the cast goes through a fixed one and the
        // client gets the same IUnknown whichever interface it asks for.
        auto unk = std::static_pointer_cast<IUnknown>(std::static_pointer_cast<IOPCItemMgt>(self));
        if (iid == IID_IUnknown || (iid == IID_IOPCItemMgt && m_space->offers("IOPCItemMgt")) ||
            (iid == IID_IOPCSyncIO && m_space->offers("IOPCSyncIO")) ||
            (iid == IID_IConnectionPointContainer && m_space->offers("IConnectionPointContainer")))
            return unk;
        return {};
    }

    // Cuts the group off from its client and its timer. From here on AddItems, Write,
    // FindConnectionPoint and Advise fail with E_FAIL, and Unadvise finds no connection.
    void remove()
    {
        m_removed = true;
        m_sink.reset();
        if (m_timer) {
            // May run inside this timer's own callback: delete it later.
            // Its lambdas hold only a weak reference to the group.
            m_timer->stop();
            m_timer->disconnect();
            m_timer->deleteLater();
            m_timer = nullptr;
        }
    }

    // Both lists run parallel to items: a failed item still gets a default result entry, so index
    // i means the same in each. One failed item turns the overall result into S_FALSE while the
    // others stay added. On a removed group the lists stay empty.
    HRESULT AddItems(const QList<OPCITEMDEF> &items, QList<OPCITEMRESULT> *results,
                     QList<HRESULT> *errors) override
    {
        results->clear();
        errors->clear();
        QStringList args;
        HRESULT hr = m_removed ? E_FAIL : S_OK;
        if (Succeeded(hr)) {
            for (const OPCITEMDEF &d : items) {
                args.append(QStringLiteral("%1|%2|%3|%4")
                                .arg(d.szItemID)
                                .arg(d.hClient)
                                .arg(VarTypeName(d.vtRequestedDataType))
                                .arg(d.bActive ? 1 : 0));
                OPCITEMRESULT r;
                const HRESULT e = addOne(d, &r);
                results->append(r);
                errors->append(e);
                if (Failed(e))
                    hr = S_FALSE;
            }
        }
        m_space->log(QStringLiteral("AddItems"), args, hr);
        return hr;
    }

    // Writes the values pair by pair, with the configured faults applied around it in a fixed
    // order: argument checks, hang, the writes, then the forced result. If the call fails before
    // the writes, the errors list stays empty.
    HRESULT Write(const QList<OPCHANDLE> &handles, const QList<OpcVariant> &values,
                  QList<HRESULT> *errors) override
    {
        errors->clear();
        QStringList args;
        // Built before the checks, so refused calls are logged with their arguments too; lists of
        // unequal length show as an empty value.
        for (qsizetype i = 0; i < handles.size(); ++i)
            args.append(QStringLiteral("%1=%2")
                            .arg(handles.at(i))
                            .arg(i < values.size() ? values.at(i).describe() : QString()));
        HRESULT hr = S_OK;
        if (m_removed || handles.size() != values.size())
            hr = m_removed ? E_FAIL : E_INVALIDARG;
        int hang = 0;
        std::optional<HRESULT> forced;
        if (Succeeded(hr)) {
            // The longest hang among the items counts, not their sum, and the first item with a
            // writeResult decides. Unknown handles are passed over here; writeOne reports them.
            for (OPCHANDLE h : handles)
                if (const GroupItem *gi = item(h)) {
                    hang = std::max(hang, gi->leaf->faults.writeHangMs);
                    if (!forced)
                        forced = gi->leaf->faults.writeResult;
                }
        }
        if (hang > 0) {
            // Blocks as a stuck server would; past the call time-out the
            // caller gets what a remote call would give it.
            const int timeout = SimulationCallTimeoutMs();
            // With the default limit of 5000, a writeHangMs of 3000 sleeps 3 s and then writes,
            // while 10000 sleeps 5 s and ends in RPC_E_TIMEOUT with nothing written. The sleep
            // blocks the calling thread, and with it the timers that run there.
            QThread::msleep(ulong(std::min(hang, timeout)));
            if (hang >= timeout)
                hr = RPC_E_TIMEOUT;
        }
        if (Succeeded(hr)) {
            for (qsizetype i = 0; i < handles.size(); ++i) {
                const HRESULT e = writeOne(handles.at(i), values.at(i));
                errors->append(e);
                if (Failed(e))
                    hr = S_FALSE;
            }
            // Replaces the overall result after the fact: the values are already stored and the
            // item errors stay, so a config can pair S_OK for the call with an error on an item.
            if (forced)
                hr = *forced;
        }
        m_space->log(QStringLiteral("Write"), args, hr);
        return hr;
    }

    // The group answers with itself, and just for IOPCDataCallback. The pointer is null on
    // failure.
    HRESULT FindConnectionPoint(const IID &iid, std::shared_ptr<IConnectionPoint> *point) override
    {
        point->reset();
        HRESULT hr = CONNECT_E_NOCONNECTION;
        if (m_removed)
            hr = E_FAIL;
        else if (iid == IID_IOPCDataCallback) {
            *point = std::static_pointer_cast<IConnectionPoint>(m_self.lock());
            hr = S_OK;
        }
        m_space->log(QStringLiteral("FindConnectionPoint"), {IidName(iid)}, hr);
        return hr;
    }

    // Connects the one sink a group can have; a second Advise without an Unadvise gets
    // CONNECT_E_ADVISELIMIT. A configured fault comes before that check.
    HRESULT Advise(const std::shared_ptr<IOPCDataCallback> &sink, DWORD *cookie) override
    {
        HRESULT hr = S_OK;
        if (m_removed)
            hr = E_FAIL;
        else if (!sink)
            hr = E_POINTER;
        else if (m_space->cfg.faults.advise)
            hr = *m_space->cfg.faults.advise;
        else if (m_sink)
            hr = CONNECT_E_ADVISELIMIT;
        // Tests for S_OK and not for success in general, so a configured fault with another
        // success code is returned without connecting.
        if (hr == S_OK) {
            // The cookie that goes with it counts up from 1 with each connection, so one from an
            // earlier Advise no longer fits.
            m_sink = sink;
            *cookie = ++m_cookie;
            const std::weak_ptr<SimGroup> weak = m_self;
            // Unadvise stops the timer but leaves its connection. Without this, a second Advise
            // would run update twice per tick.
            QObject::disconnect(m_timer, &QTimer::timeout, nullptr, nullptr);
            QObject::connect(m_timer, &QTimer::timeout, m_timer, [weak] {
                if (auto g = weak.lock())
                    g->update(false);
            });
            if (m_space->cfg.initialUpdate) {
                // Queued, so that the first callback comes after Advise has returned and the
                // client has its cookie. With m_timer as context it is dropped when the timer is
                // deleted; after an Unadvise, update finds no sink and returns.
                QTimer::singleShot(0, m_timer, [weak] {
                    if (auto g = weak.lock())
                        g->update(true);
                });
            } else {
                // Records the present state as sent, so the coming ticks report changes from here
                // on. Items added later are still sent once.
                for (auto &it : m_items)
                    markSent(it);
            }
            // An inactive group stays connected but does not tick.
            if (m_active)
                m_timer->start();
        }
        m_space->log(QStringLiteral("Advise"), {}, hr);
        return hr;
    }

    // The cookie must be that of the current connection. The timer is stopped but kept, so that
    // the client can call Advise again.
    HRESULT Unadvise(DWORD cookie) override
    {
        HRESULT hr = (m_sink && cookie == m_cookie) ? S_OK : CONNECT_E_NOCONNECTION;
        if (hr == S_OK) {
            m_sink.reset();
            if (m_timer)
                m_timer->stop();
        }
        m_space->log(QStringLiteral("Unadvise"), {QString::number(cookie)}, hr);
        return hr;
    }

    OPCHANDLE serverHandle() const { return m_serverHandle; }

private:
    // The order of the checks decides which error is seen: a configured "add" fault shows for
    // known IDs alone, and it hides a bad type. On failure *r is left as it came and no handle is
    // used up.
    HRESULT addOne(const OPCITEMDEF &d, OPCITEMRESULT *r)
    {
        if (d.szItemID.isEmpty())
            return OPC_E_INVALIDITEMID;
        const auto leaf = m_space->byId.value(d.szItemID);
        if (!leaf)
            return OPC_E_UNKNOWNITEMID;
        if (leaf->faults.add)
            return *leaf->faults.add;
        // Tries the conversion with the value of this moment. A later value may still fail to
        // convert, which update() has to allow for.
        if (d.vtRequestedDataType != VT_EMPTY &&
            !m_space->current(*leaf, 0).first.changeType(d.vtRequestedDataType))
            return OPC_E_BADTYPE;
        GroupItem gi;
        gi.leaf = leaf;
        // A pointer into the map; it stays valid while further items are inserted because
        // unordered_map does not move its nodes.
        gi.live = &m_space->live[leaf.get()];
        gi.client = d.hClient;
        gi.active = d.bActive;
        gi.requested = d.vtRequestedDataType;
        m_items.push_back(std::move(gi));
        // The size after the append is the handle, so the first item gets 1 and 0 is not a valid
        // handle.
        const OPCHANDLE h = OPCHANDLE(m_items.size());
        r->hServer = h;
        r->vtCanonicalDataType = leaf->type;
        r->dwAccessRights = leaf->access;
        return S_OK;
    }

    // Null for 0 and for numbers above the last handle. The pointer goes stale when AddItems lets
    // the vector grow, so it must not be kept.
    GroupItem *item(OPCHANDLE h)
    {
        return h >= 1 && h <= m_items.size() ? &m_items[h - 1] : nullptr;
    }

    // Access rights are checked before the configured writeError, so a read-only item answers
    // OPC_E_BADRIGHTS even if it has one. A value that cannot be converted leaves the earlier one
    // in place.
    HRESULT writeOne(OPCHANDLE h, const OpcVariant &v)
    {
        GroupItem *gi = item(h);
        if (!gi)
            return OPC_E_INVALIDHANDLE;
        const Leaf &l = *gi->leaf;
        if (!(l.access & OPC_WRITEABLE))
            return OPC_E_BADRIGHTS;
        if (l.faults.writeError)
            return *l.faults.writeError;
        const auto conv = v.changeType(l.type);
        if (!conv)
            return OPC_E_BADTYPE;
        // Goes to the shared record, so other groups with this item pick it up at their next
        // update.
        gi->live->written = *conv;
        return S_OK;
    }

    // Takes the same snapshot as update() would, at the entry's present step, without sending it.
    void markSent(GroupItem &gi)
    {
        const auto [v, q] = m_space->current(*gi.leaf, *gi.live, gi.step);
        gi.lastValue = v;
        gi.lastQuality = q;
        gi.sent = true;
    }

    // Sends one callback with the changed items, or with all active items when all is set, as for
    // the first callback after Advise.
    void update(bool all)
    {
        if (m_removed || !m_sink)
            return;
        QList<OPCHANDLE> clients;
        QList<OpcVariant> values;
        QList<OPCQUALITY> qualities;
        QList<FILETIME> times;
        QList<HRESULT> errors;
        const FILETIME now = FileTimeNow();
        const qsizetype most = qsizetype(m_items.size());
        clients.reserve(most);
        values.reserve(most);
        qualities.reserve(most);
        times.reserve(most);
        errors.reserve(most);
        bool allGood = true;
        for (GroupItem &gi : m_items) {
            // Inactive items are neither sent nor moved along their script.
            if (!gi.active)
                continue;
            // The script advances on ticks after the first send, so step 0 is seen before step 1.
            // It moves on even if the new step looks the same: equal qualities with values 10, 10,
            // 20 give a callback, none, then another.
            if (gi.sent && !all)
                ++gi.step;
            auto [v, q] = m_space->current(*gi.leaf, *gi.live, gi.step);
            if (!all && gi.sent && v == gi.lastValue && q == gi.lastQuality)
                continue;
            // Noted before the conversion below, as the comparison above works on the unconverted
            // value.
            gi.sent = true;
            gi.lastValue = v;
            gi.lastQuality = q;
            // If the value cannot take the requested type it goes out in its own type, with no
            // item error.
            if (gi.requested != VT_EMPTY)
                if (const auto c = v.changeType(gi.requested))
                    v = *c;
            // A configured handle replaces the client's, which simulates a server that sends back
            // a handle the client did not give.
            clients.append(gi.leaf->faults.clientHandle.value_or(gi.client));
            values.append(v);
            qualities.append(q);
            times.append(now);
            errors.append(S_OK);
            allGood = allGood && q == OPC_QUALITY_GOOD;
        }
        // A tick without changes causes no callback and no log entry.
        if (clients.isEmpty())
            return;
        // The callback may remove this group; keep it alive until we return.
        auto keep = m_self.lock();
        // The callback may call Unadvise or remove the group, which clears m_sink; this copy keeps
        // the sink alive during its own call. The loop over m_items is done by now, so the
        // callback may add items as well.
        auto sink = m_sink;
        m_space->log(QStringLiteral("OnDataChange"),
                     {QString::number(m_clientGroup), QString::number(clients.size())}, S_OK);
        // The third argument is S_OK if the sent items have exactly OPC_QUALITY_GOOD; one other
        // quality makes it S_FALSE.
        sink->OnDataChange(0, m_clientGroup, allGood ? S_OK : S_FALSE, S_OK, clients, values,
                           qualities, times, errors);
    }

    std::shared_ptr<Space> m_space;
    OPCHANDLE m_serverHandle;
    // The client's name for the group, passed back in the callbacks.
    OPCHANDLE m_clientGroup;
    bool m_active;
    bool m_removed = false;
    QTimer *m_timer = nullptr;
    std::shared_ptr<IOPCDataCallback> m_sink;
    DWORD m_cookie = 0;
    // Item handle h is m_items[h - 1]: items are never removed one by one.
    std::vector<GroupItem> m_items;
};

// The server object: it keeps the groups and a single browse position, which its browse methods
// share. CreateSimulationServer must set m_self before the object is used, since QueryInterface
// works through it.
class SimServer : public IOPCServer, public IOPCItemProperties, public IOPCBrowseServerAddressSpace
{
public:
    explicit SimServer(std::shared_ptr<Space> space) : m_space(std::move(space)) {}

    ~SimServer() override
    {
        // A client may still hold a group. Removing it here stops its timer and lets go of the
        // sink, and its calls then fail.
        for (auto &g : m_groups)
            g->remove();
    }

    std::weak_ptr<SimServer> m_self;

    std::shared_ptr<IUnknown> QueryInterface(const IID &iid) override
    {
        auto unk =
            std::static_pointer_cast<IUnknown>(std::static_pointer_cast<IOPCServer>(m_self.lock()));
        if (iid == IID_IUnknown || (iid == IID_IOPCServer && m_space->offers("IOPCServer")) ||
            (iid == IID_IOPCItemProperties && m_space->offers("IOPCItemProperties")) ||
            (iid == IID_IOPCBrowseServerAddressSpace &&
             m_space->offers("IOPCBrowseServerAddressSpace")))
            return unk;
        return {};
    }

    // Creates a group and hands out the interface asked for. The three outputs are filled on
    // success alone, apart from *unknown, which is cleared first. An unnamed group gets a name
    // from its number and skips the duplicate check.
    HRESULT AddGroup(const QString &name, bool active, DWORD requestedUpdateRate,
                     OPCHANDLE clientGroup, const std::int32_t *, const float *, DWORD lcid,
                     OPCHANDLE *serverGroup, DWORD *revisedUpdateRate, const IID &riid,
                     std::shared_ptr<IUnknown> *unknown) override
    {
        unknown->reset();
        const auto &f = m_space->cfg.faults;
        HRESULT hr = S_OK;
        QString groupName = name;
        if (f.addGroup)
            hr = *f.addGroup;
        else if (!name.isEmpty() && namesContain(name))
            hr = OPC_E_DUPLICATENAME;
        if (Succeeded(hr)) {
            // The counter goes up just below, so adding 1 here gives the name the same number as
            // the handle: "Group1" for handle 1.
            if (groupName.isEmpty())
                groupName = QStringLiteral("Group%1").arg(m_nextGroup + 1);
            // With a minimum of 100, a request of 50 is raised to 100 and answered with
            // OPC_S_UNSUPPORTEDRATE; a request of 250 is kept.
            const DWORD rate = std::max(requestedUpdateRate, m_space->cfg.minUpdateRate);
            auto g = std::make_shared<SimGroup>(m_space, ++m_nextGroup, clientGroup, rate, active);
            // Must come before QueryInterface, which returns null without it.
            g->m_self = g;
            std::shared_ptr<IUnknown> itf;
            // This fault reports success and registers the group but leaves the interface pointer
            // null.
            if (!f.addGroupNoInterface) {
                itf = g->QueryInterface(riid);
                if (!itf)
                    hr = E_NOINTERFACE;
            }
            if (Succeeded(hr)) {
                m_groups.insert(g->serverHandle(), g);
                m_names.insert(g->serverHandle(), groupName);
                *serverGroup = g->serverHandle();
                *revisedUpdateRate = rate;
                *unknown = itf;
                hr = rate != requestedUpdateRate ? OPC_S_UNSUPPORTEDRATE : S_OK;
            } else {
                // The group was not registered and ends here. Its number is used up and not given
                // out again.
                g->remove();
            }
        }
        m_space->log(QStringLiteral("AddGroup"),
                     {name, active ? QStringLiteral("1") : QStringLiteral("0"),
                      QString::number(requestedUpdateRate), QString::number(clientGroup),
                      QString::number(lcid), IidName(riid)},
                     hr);
        return hr;
    }

    // A configured failure leaves *status untouched. The last update time is just the current
    // time, not that of a real callback.
    HRESULT GetStatus(OPCSERVERSTATUS *status) override
    {
        const auto &cfg = m_space->cfg;
        HRESULT hr = cfg.faults.getStatus.value_or(S_OK);
        if (Succeeded(hr)) {
            status->ftStartTime = m_space->startTime;
            status->ftCurrentTime = FileTimeNow();
            status->ftLastUpdateTime = status->ftCurrentTime;
            status->dwServerState = cfg.state;
            status->dwGroupCount = DWORD(m_groups.size());
            status->dwBandWidth = 0xFFFFFFFFu;
            status->wMajorVersion = cfg.major;
            status->wMinorVersion = cfg.minor;
            status->wBuildNumber = cfg.build;
            status->szVendorInfo = cfg.vendorInfo;
        }
        m_space->log(QStringLiteral("GetStatus"), {}, hr);
        return hr;
    }

    // Afterwards the handle is unknown and the name is free again. The group object itself lives
    // on while a client holds it. The force flag has no effect beyond the log.
    HRESULT RemoveGroup(OPCHANDLE serverGroup, bool force) override
    {
        HRESULT hr = m_space->cfg.faults.removeGroup.value_or(S_OK);
        if (Succeeded(hr)) {
            auto g = m_groups.take(serverGroup);
            if (g) {
                // take() has already removed the map's entry, so g may hold the last reference
                // until the end of this block.
                g->remove();
                m_names.remove(serverGroup);
            } else {
                hr = E_INVALIDARG;
            }
        }
        m_space->log(
            QStringLiteral("RemoveGroup"),
            {QString::number(serverGroup), force ? QStringLiteral("1") : QStringLiteral("0")}, hr);
        return hr;
    }

    // data and errors run parallel to ids. One failed property makes the overall result S_FALSE,
    // while an unknown item or a configured failure leaves both lists empty.
    HRESULT GetItemProperties(const QString &itemId, const QList<DWORD> &ids,
                              QList<OpcVariant> *data, QList<HRESULT> *errors) override
    {
        data->clear();
        errors->clear();
        QStringList args{itemId};
        for (DWORD id : ids)
            args.append(QString::number(id));
        HRESULT hr = m_space->cfg.faults.getItemProperties.value_or(S_OK);
        const auto leaf = m_space->byId.value(itemId);
        // After this line a successful hr implies that leaf is not null, which the loop below
        // relies on.
        if (Succeeded(hr) && !leaf)
            hr = itemId.isEmpty() ? OPC_E_INVALIDITEMID : OPC_E_UNKNOWNITEMID;
        if (Succeeded(hr)) {
            for (DWORD id : ids) {
                OpcVariant v;
                HRESULT e = property(*leaf, id, &v);
                // The configured result replaces the property's own, in both directions: an error
                // discards a good value, and a success code on an unknown property gives an empty
                // value without an error.
                if (leaf->faults.properties.contains(id))
                    e = leaf->faults.properties.value(id);
                if (Failed(e))
                    v = OpcVariant();
                data->append(v);
                errors->append(e);
                if (Failed(e))
                    hr = S_FALSE;
            }
        }
        m_space->log(QStringLiteral("GetItemProperties"), args, hr);
        return hr;
    }

    HRESULT QueryOrganization(OPCNAMESPACETYPE *organization) override
    {
        const auto &f = m_space->cfg.faults;
        HRESULT hr = f.queryOrganization.value_or(S_OK);
        // The override changes what is reported, while browsing goes on following cfg.flat; so the
        // two can be made to disagree.
        if (Succeeded(hr))
            *organization = OPCNAMESPACETYPE(
                f.organization.value_or(m_space->cfg.flat ? OPC_NS_FLAT : OPC_NS_HIERARCHIAL));
        m_space->log(QStringLiteral("QueryOrganization"), {}, hr);
        return hr;
    }

    // Moves the browse position, kept in m_path as the branches below the root. A failed move
    // leaves it where it was. A flat space has no positions, so each move fails there.
    HRESULT ChangeBrowsePosition(OPCBROWSEDIRECTION direction, const QString &name) override
    {
        HRESULT hr = S_OK;
        if (m_space->cfg.flat) {
            hr = E_FAIL;
        } else if (direction == OPC_BROWSE_UP) {
            if (m_path.isEmpty())
                hr = E_FAIL;
            else
                m_path.removeLast();
        } else if (direction == OPC_BROWSE_DOWN) {
            const auto child = findBranch(*current(), name);
            if (!child)
                hr = E_INVALIDARG;
            else if (child->changeDownFault)
                hr = *child->changeDownFault;
            else
                m_path.append(child);
        } else if (direction == OPC_BROWSE_TO) {
            // Built apart from m_path so that a wrong name halfway leaves the old position. With
            // separator ".", "Plant.Area" looks up "Plant" under the root and then "Area" in it;
            // an empty name leads back to the root.
            QList<std::shared_ptr<Branch>> path;
            if (!name.isEmpty()) {
                auto b = m_space->cfg.root;
                for (const QString &part : name.split(m_space->cfg.separator)) {
                    b = findBranch(*b, part);
                    if (!b)
                        break;
                    path.append(b);
                }
                if (!b)
                    hr = E_INVALIDARG;
            }
            if (Succeeded(hr))
                m_path = path;
        } else {
            hr = E_INVALIDARG;
        }
        m_space->log(QStringLiteral("ChangeBrowsePosition"), {QString::number(direction), name},
                     hr);
        return hr;
    }

    HRESULT BrowseOPCItemIDs(OPCBROWSETYPE type, const QString &filter, VARTYPE dataType,
                             DWORD access, std::unique_ptr<IEnumString> *names) override
    {
        names->reset();
        // current() returns a temporary pointer, but m_path or cfg.root keeps the branch alive for
        // this call.
        const Branch &b = *current();
        HRESULT hr = S_OK;
        QStringList out;
        if (b.browseFault) {
            hr = *b.browseFault;
        } else if (type != OPC_BRANCH && type != OPC_LEAF && type != OPC_FLAT) {
            hr = E_INVALIDARG;
        } else {
            // An empty filter matches everything. The pattern is not anchored and ignores case, so
            // "emp" finds "Temperature" without any asterisks.
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                            filter.isEmpty() ? QStringLiteral("*") : filter,
                                            QRegularExpression::UnanchoredWildcardConversion),
                                        QRegularExpression::CaseInsensitiveOption);
            auto leafMatches = [&](const Leaf &l, const QString &text) {
                // An access mask asks for all of its bits: a request for read and write skips an
                // item that can only be read. VT_EMPTY and 0 switch the two checks off.
                return re.match(text).hasMatch() && (dataType == VT_EMPTY || l.type == dataType) &&
                       (access == 0 || (l.access & access) == access);
            };
            if (type == OPC_BRANCH) {
                // The type and access filters apply to items and are ignored for branches.
                for (const auto &c : b.branches)
                    if (re.match(c->name).hasMatch())
                        out.append(c->name);
            } else if (type == OPC_LEAF) {
                // In a flat space the full item ID is given, as that is what GetItemID expects
                // back there.
                for (const auto &l : b.leaves)
                    if (leafMatches(*l, m_space->cfg.flat ? l->itemId : l->name))
                        out.append(m_space->cfg.flat ? l->itemId : l->name);
            } else {
                // Covers the current branch and what lies below it, not the whole address space
                // unless the position is the root.
                collectFlat(b, [&](const Leaf &l) {
                    if (leafMatches(l, l.itemId))
                        out.append(l.itemId);
                });
            }
            // An empty result is S_FALSE and still comes with an enumerator. The
            // browseNoEnumerator fault leaves the pointer null and does not change the result.
            if (out.isEmpty())
                hr = S_FALSE;
            if (!m_space->cfg.faults.browseNoEnumerator)
                *names = std::make_unique<StringEnum>(out);
        }
        m_space->log(
            QStringLiteral("BrowseOPCItemIDs"),
            {QString::number(type), filter, QString::number(dataType), QString::number(access)},
            hr);
        return hr;
    }

    // Turns a name from browsing into a full ID at the current position. An empty name gives the
    // ID of the current branch, which is empty at the root.
    HRESULT GetItemID(const QString &itemDataId, QString *itemId) override
    {
        HRESULT hr = E_INVALIDARG;
        const Branch &b = *current();
        if (itemDataId.isEmpty()) {
            *itemId = b.itemId;
            hr = S_OK;
        } else if (m_space->cfg.flat) {
            if (const auto l = m_space->byId.value(itemDataId))
                hr = leafId(*l, itemId);
        } else {
            for (const auto &l : b.leaves)
                if (l->name == itemDataId) {
                    hr = leafId(*l, itemId);
                    break;
                }
            // E_INVALIDARG is the starting value and serves as "not found yet", so items are tried
            // before branches of the same name.
            if (hr == E_INVALIDARG)
                if (const auto c = findBranch(b, itemDataId)) {
                    *itemId = c->itemId;
                    hr = S_OK;
                }
        }
        m_space->log(QStringLiteral("GetItemID"), {itemDataId}, hr);
        return hr;
    }

private:
    // The faults come first: a configured result ends the call without touching *itemId, and
    // getItemIdEmpty gives an empty ID along with S_OK.
    static HRESULT leafId(const Leaf &l, QString *itemId)
    {
        if (l.faults.getItemId)
            return *l.faults.getItemId;
        *itemId = l.faults.getItemIdEmpty ? QString() : l.itemId;
        return S_OK;
    }

    HRESULT property(const Leaf &l, DWORD id, OpcVariant *v)
    {
        switch (id) {
        case OPC_PROP_CDT:
            // Property 1 in its three forms: missing gives an error, a configured value is sent as
            // it is, even as text, and otherwise the item's type number goes out.
            if (l.cdtMissing)
                return OPC_E_INVALID_PID;
            *v = l.cdt.value_or(OpcVariant::fromI2(std::int16_t(l.type)));
            return S_OK;
        // Reads with step index 0, so a scripted item that was not written shows its first step
        // here, wherever the groups are in the script.
        case OPC_PROP_VALUE:
            *v = m_space->current(l, 0).first;
            return S_OK;
        case OPC_PROP_QUALITY:
            *v = OpcVariant::fromI2(std::int16_t(m_space->current(l, 0).second));
            return S_OK;
        // 25569 is the number of days from that date to 1970-01-01, so the start of 1970-01-02 UTC
        // gives 25570.
        case OPC_PROP_TIME:
            // OLE date of now: days since 1899-12-30.
            *v = OpcVariant::fromDate(double(QDateTime::currentMSecsSinceEpoch()) / 86400000.0 +
                                      25569.0);
            return S_OK;
        case OPC_PROP_RIGHTS:
            *v = OpcVariant::fromI4(std::int32_t(l.access));
            return S_OK;
        case OPC_PROP_HIEU:
        case OPC_PROP_LOEU:
            // Testing one limit is enough, because Parser::leaf sets both or neither.
            if (!l.euLow)
                return OPC_E_INVALID_PID;
            *v = OpcVariant::fromR8(id == OPC_PROP_HIEU ? *l.euHigh : *l.euLow);
            return S_OK;
        default:
            return OPC_E_INVALID_PID;
        }
    }

    // The branch the browse position points at; an empty path stands for the root.
    std::shared_ptr<Branch> current() const
    {
        return m_path.isEmpty() ? m_space->cfg.root : m_path.last();
    }

    // Compares exactly, including case, and returns the first match or null.
    static std::shared_ptr<Branch> findBranch(const Branch &b, const QString &name)
    {
        for (const auto &c : b.branches)
            if (c->name == name)
                return c;
        return {};
    }

    // Visits the items of a branch before those of its sub-branches. The recursion is as deep as
    // the tree, which the parser limits.
    template <class F> static void collectFlat(const Branch &b, F &&f)
    {
        for (const auto &l : b.leaves)
            f(*l);
        for (const auto &c : b.branches)
            collectFlat(*c, f);
    }

    std::shared_ptr<Space> m_space;
    // From the first level below the root down to the current branch; the root itself is not in
    // it.
    QList<std::shared_ptr<Branch>> m_path;
    // Strong references: a group goes on running until RemoveGroup or the end of the server, even
    // if the client drops its pointer.
    QMap<OPCHANDLE, std::shared_ptr<SimGroup>> m_groups;
    // Kept under the same handles as m_groups and changed together with it; it serves the
    // duplicate check.
    QHash<OPCHANDLE, QString> m_names;
    // The last number given out. It does not go down when a group is removed, so an old handle
    // cannot come to mean a new group.
    OPCHANDLE m_nextGroup = 0;

    bool namesContain(const QString &n) const { return m_names.values().contains(n); }
};

} // namespace

// On failure *server is null, error gets the text unless it is null, and no call is logged, since
// the Space is dropped.
HRESULT CreateSimulationServer(const QJsonObject &config, const QString &progId,
                               std::shared_ptr<IUnknown> *server, QString *error)
{
    server->reset();
    auto space = std::make_shared<Space>();
    space->progId = progId;
    QString err;
    if (!ParseServerConfig(config, &space->cfg, &err)) {
        if (error)
            *error = err;
        return E_INVALIDARG;
    }
    // If two items share an ID, the later one in address-space order is found by ID, while
    // browsing still lists both.
    for (const auto &l : space->cfg.allLeaves)
        space->byId.insert(l->itemId, l);
    // Must run before the first read of an item, as the generators take their time from this
    // clock.
    space->clock.start();
    space->startTime = FileTimeNow();
    auto s = std::make_shared<SimServer>(space);
    // Set before the object is handed out, because QueryInterface returns null without it.
    s->m_self = s;
    *server = std::static_pointer_cast<IUnknown>(std::static_pointer_cast<IOPCServer>(s));
    space->log(QStringLiteral("Create"), {}, S_OK);
    return S_OK;
}

} // namespace scopix::opcda
