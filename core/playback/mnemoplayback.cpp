/*
 * Reads the history values of one mnemo's records at a requested time on a worker thread and has
 * the main thread show them. SetTime stores the time and signals; pass() then walks the sorted
 * parameters, asks the history service once per source and fills private copies of the records.
 * Changed copies travel as messages through m_outbox to the sink, which writes the real records
 * and raises the new-data flags. An exception ends the thread, and from then on SetTime marks the
 * records itself.
 */
#include "mnemoplayback.h"

#include "mnemo.h"
#include "sxdatetime.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace scopix {

namespace {

TPlaybackAnimation *g_animation = nullptr;
// Sum of the AnimationOn messages not yet matched by an AnimationOff, over all sinks. The sinks
// change it on the main thread, so it needs no lock.
int g_busy = 0;

template <class T> T Read(const std::uint8_t *bytes, int offset)
{
    // Fields can sit at unaligned offsets, ResultKind at 85 for one, so the bytes are copied
    // instead of read through a cast pointer.
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

} // namespace

void SetPlaybackAnimation(TPlaybackAnimation *animation)
{
    g_animation = animation;
}

int PlaybackBusyCount()
{
    return g_busy;
}

// Lives on the main thread and works off what the worker queued. The queue
// is the worker's, under its own lock; only a bare "drain" goes through the
// event loop, so no data crosses threads outside that lock.
class TPlaybackSink : public QObject
{
    Q_OBJECT
public:
    explicit TPlaybackSink(TMnemoPlaybackThread &worker) : m_worker(worker) {}
    ~TPlaybackSink() override
    {
        // What is still queued goes with the worker: give back what we took.
        while (m_on > 0)
            animate(false);
    }

public slots:
    void Drain()
    {
        // Swapping the whole queue out keeps the lock short and lets the worker go on posting
        // while messages are applied. One drain can take the messages of several sends; the drains
        // left over then find an empty queue.
        std::deque<TPlaybackMessage> messages;
        {
            std::lock_guard lock(m_worker.m_outboxMutex);
            messages.swap(m_worker.m_outbox);
        }
        for (const TPlaybackMessage &m : messages) {
            switch (m.Kind) {
            case TPlaybackMessage::AnimationOn:
            case TPlaybackMessage::AnimationOff:
                animate(m.Kind == TPlaybackMessage::AnimationOn);
                break;
            case TPlaybackMessage::Values:
                apply(m.Updates, m.SetFlags);
                break;
            case TPlaybackMessage::MarkAll:
                m_worker.markAll();
                break;
            }
        }
    }

private:
    void apply(const std::vector<TPlaybackUpdate> &updates, bool setFlags)
    {
        for (const TPlaybackUpdate &u : updates) {
            TPassp &r = *m_worker.m_records[size_t(u.Index)];
            // The head stays the mnemo's; everything after it is the history's.
            std::memcpy(r.TimestampBytes, u.Value.TimestampBytes, sizeof r.TimestampBytes);
            r.HistoryByte = u.Value.HistoryByte;
            r.State = u.Value.State;
            r.ValueKind = u.Value.ValueKind;
            std::memcpy(r.ValueBytes, u.Value.ValueBytes, sizeof r.ValueBytes);
        }
        if (setFlags) {
            m_worker.m_mnemo.SetNewData(false);
            m_worker.m_mnemo.SetNewData(true);
        }
    }

    void animate(bool on)
    {
        // The animation stops when the last busy worker finishes: with two busy, the first
        // AnimationOff lowers g_busy from 2 to 1 and leaves it running. m_on keeps this sink's own
        // share, so that the destructor can return exactly that.
        if (on) {
            ++m_on;
            ++g_busy;
            if (g_animation)
                g_animation->Start();
        } else {
            --m_on;
            if (--g_busy <= 0 && g_animation)
                g_animation->Stop();
        }
    }

    TMnemoPlaybackThread &m_worker;
    int m_on = 0;
};

TPasspParam *TPasspParamList::FindParam(const QString &Source, int ID)
{
    for (TPasspParam &p : m_items)
        if (p.ID == ID && p.Source.compare(Source, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

void TPasspParamList::Sort()
{
    // The batches split without regard to case: the sort must agree.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TPasspParam &a, const TPasspParam &b) {
                         return a.Source.compare(b.Source, Qt::CaseInsensitive) < 0;
                     });
}

TMnemoPlaybackThread::TMnemoPlaybackThread(TMnemo &mnemo, ISXHistoryDB &history)
    : m_mnemo(mnemo), m_history(history), m_sink(std::make_unique<TPlaybackSink>(*this)),
      m_records(mnemo.Records())
{
    // The heads are copied here, on the creating thread, so that the worker does not read records
    // the main thread may be writing.
    m_heads.reserve(m_records.size());
    for (const TPassp *r : m_records)
        m_heads.push_back(r->Head);
    // Started last: run() uses the heads and the sink at once, and members declared after
    // m_thread's users must exist by then.
    m_thread = std::thread([this] { run(); });
}

TMnemoPlaybackThread::~TMnemoPlaybackThread()
{
    Terminate();
    {
        // Setting the signal under the mutex keeps the wake-up from falling between the worker's
        // check and its sleep. The termination flag is set before it, so the woken thread leaves
        // instead of starting a pass.
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    m_wake.notify_one();
    Wait();
}

void TMnemoPlaybackThread::SetTime(TDateTime time)
{
    // Stored before m_failed is checked. If the worker fails just after the check, its queued
    // MarkAll still uses this time, because markAll() loads it when it runs.
    m_requestedTime = time;
    if (m_failed.load()) {
        markAll();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    m_wake.notify_one();
}

void TMnemoPlaybackThread::Terminate()
{
    // Sets the flag without waking anyone: a thread asleep on m_wake sees it after the next
    // signal, a running pass at its next sample or when it ends.
    m_terminated = true;
}

void TMnemoPlaybackThread::Wait()
{
    // The check makes a second call harmless, such as the destructor's after an explicit Wait.
    if (m_thread.joinable())
        m_thread.join();
}

void TMnemoPlaybackThread::send(TPlaybackMessage message)
{
    {
        std::lock_guard lock(m_outboxMutex);
        m_outbox.push_back(std::move(message));
    }
    // Invoked after the push, so the drain finds the message. The queued connection runs Drain on
    // the thread the sink was created on.
    QMetaObject::invokeMethod(m_sink.get(), "Drain", Qt::QueuedConnection);
}

void TMnemoPlaybackThread::postAnimation(bool on)
{
    TPlaybackMessage m;
    m.Kind = on ? TPlaybackMessage::AnimationOn : TPlaybackMessage::AnimationOff;
    send(std::move(m));
}

void TMnemoPlaybackThread::post(bool setFlags)
{
    TPlaybackMessage m;
    m.Kind = TPlaybackMessage::Values;
    m.SetFlags = setFlags;
    // Sends the records changed since the last post. The message goes out even with no updates,
    // since it may still have to raise the flags.
    for (size_t i = 0; i < m_copies.size(); ++i)
        if (m_dirty[i])
            m.Updates.push_back({int(i), m_copies[i]});
    std::fill(m_dirty.begin(), m_dirty.end(), false);
    send(std::move(m));
}

void TMnemoPlaybackThread::run()
{
    bool busy = false;
    try {
        m_failed = false;
        postAnimation(true);
        busy = true;
        const size_t count = m_heads.size();
        // Sized once and not resized later: every TPasspParam::Record points into m_copies.
        m_copies.assign(count, TPassp{});
        m_dirty.assign(count, false);
        m_seen.assign(count, false);
        for (size_t i = 0; i < count; ++i) {
            m_copies[i].Head = m_heads[i];
            TPasspParam p;
            p.Record = &m_copies[i];
            // Sort() moves the parameters, so each one carries the index of its record, which also
            // indexes m_dirty and m_seen.
            p.Index = int(i);
            TSXDBParam param;
            if (m_history.GetDBParamByPasspEx(m_heads[i], param) != 0) {
                p.NotInHistory = true;
            } else {
                p.Source = QString::fromUtf8(param.Source ? param.Source : "");
                p.ID = param.ID;
            }
            m_params.Add(std::move(p));
        }
        m_params.Sort();
        postAnimation(false);
        busy = false;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_signalled; });
                // Reset before the pass, so a request arriving during it causes another one.
                // Several such requests merge into a single pass for the newest time.
                m_signalled = false;
            }
            if (m_terminated.load())
                break;
            postAnimation(true);
            busy = true;
            pass();
            postAnimation(false);
            busy = false;
        }
    } catch (...) {
        // Carries over what the lookup found out before the failure; records it did not reach
        // count as having no data. The vector is complete before m_failed is set, which lets
        // SetTime read it without a lock.
        std::vector<bool> notInHistory(m_heads.size(), false);
        for (int i = 0; i < m_params.Count(); ++i)
            notInHistory[size_t(m_params[i].Index)] = m_params[i].NotInHistory;
        m_notInHistory = std::move(notInHistory);
        m_failed = true;
        TPlaybackMessage m;
        m.Kind = TPlaybackMessage::MarkAll;
        send(std::move(m));
        if (busy)
            postAnimation(false);
    }
}

void TMnemoPlaybackThread::setNoData(TPasspParam &p)
{
    // State and time stamp change; the value bytes in the copy stay as the previous pass left
    // them.
    p.Record->State = PasspStateNoHistoryData;
    p.Record->setTimestamp(DateTimeToFileTime(m_processedTime));
    m_dirty[size_t(p.Index)] = true;
}

void TMnemoPlaybackThread::pass()
{
    // Fixed for the whole pass, so that all its records share one time even if a new request comes
    // in.
    m_processedTime = m_requestedTime.load();
    m_currentSource.clear();
    std::vector<int> batch;
    for (int i = 0; i < m_params.Count();) {
        TPasspParam &p = m_params[i];
        if (p.NotInHistory) {
            p.Record->State = PasspStateNotInHistory;
            // Record time stamps are FILETIMEs on the OPC's UTC base.
            p.Record->setTimestamp(DateTimeToFileTime(m_processedTime));
            m_dirty[size_t(p.Index)] = true;
            ++i;
        } else if (!batch.empty() && p.Source.compare(m_currentSource, Qt::CaseInsensitive) != 0) {
            // The index stays where it is: the batch is now empty, so the next round puts this
            // same item into a new one. Sorted as Other/30, Other/40, Src/10, src/20, the list
            // gives the queries {30, 40} and {10, 20}.
            readBatch(batch);
            batch.clear();
            m_currentSource.clear();
        } else {
            m_currentSource = p.Source;
            batch.push_back(p.ID);
            ++i;
        }
    }
    if (!batch.empty())
        readBatch(batch);
    // A newer request leaves the flags to its own pass.
    post(m_requestedTime.load() == m_processedTime);
}

void TMnemoPlaybackThread::readBatch(std::vector<int> &batch)
{
    // A local keeps the UTF-8 bytes alive during the call. m_currentSource must not change until
    // the batch is done either, as sample() looks records up by it.
    const QByteArray source = m_currentSource.toUtf8();
    std::fill(m_seen.begin(), m_seen.end(), false);
    const int result = m_history.GetDBParamsOneSampleExUTC(
        source.constData(), int(batch.size()), batch.data(), LocalTimeToUTC(m_processedTime), 1, 0,
        0, &TMnemoPlaybackThread::sampleCallback, this);
    // Every number of the batch without a sample would keep the previous
    // time's value: it shows that there is no data.
    for (int id : batch)
        if (TPasspParam *p = m_params.FindParam(m_currentSource, id))
            if (result < 0 || !m_seen[size_t(p->Index)])
                setNoData(*p);
}

bool TMnemoPlaybackThread::sampleCallback(void *userData, const void *sample)
{
    return static_cast<TMnemoPlaybackThread *>(userData)->sample(
        static_cast<const std::uint8_t *>(sample));
}

bool TMnemoPlaybackThread::sample(const std::uint8_t *bytes)
{
    using L = THistorySampleLayout;
    if (!bytes)
        return false;
    TPasspParam *p = m_params.FindParam(m_currentSource, Read<std::int32_t>(bytes, L::ID));
    if (!p)
        return false;
    const std::int32_t kind = Read<std::int32_t>(bytes, L::ResultKind);
    // Kinds 1 and 3 carry a value; with any other kind the record shows that there is no data.
    if (kind == 1 || kind == 3) {
        TPassp &r = *p->Record;
        r.setTimestamp(Read<TFileTime>(bytes, L::Time));
        r.HistoryByte = bytes[L::HistoryByte];
        r.State = bytes[L::State];
        r.ValueKind = bytes[L::ValueKind];
        if (r.ValueKind == PasspTypeDigit)
            r.setDigitByte(bytes[L::Value]);
        else
            std::memcpy(r.ValueBytes, bytes + L::Value, sizeof r.ValueBytes);
        m_dirty[size_t(p->Index)] = true;
    } else {
        setNoData(*p);
    }
    // Set for a sample without a value too, since the record has been dealt with. The result turns
    // false once termination is requested.
    m_seen[size_t(p->Index)] = true;
    return !m_terminated.load();
}

void TMnemoPlaybackThread::markAll()
{
    // Writes the mnemo's records directly, without the worker's copies. It runs after a failure,
    // from Drain or from SetTime.
    const TFileTime stamp = DateTimeToFileTime(m_requestedTime.load());
    for (size_t i = 0; i < m_records.size(); ++i) {
        TPassp &r = *m_records[i];
        r.State = i < m_notInHistory.size() && m_notInHistory[i] ? PasspStateNotInHistory
                                                                 : PasspStateNoHistoryData;
        r.setTimestamp(stamp);
    }
    m_mnemo.SetNewData(false);
    m_mnemo.SetNewData(true);
}

TPlaybackWorkerFactory PlaybackWorkerFactory(ISXHistoryDB &history)
{
    // The service is captured by reference and has to outlive both the factory and the workers it
    // makes.
    return [&history](TMnemo &mnemo) -> std::unique_ptr<TPlaybackWorker> {
        return std::make_unique<TMnemoPlaybackThread>(mnemo, history);
    };
}

} // namespace scopix

#include "mnemoplayback.moc"
