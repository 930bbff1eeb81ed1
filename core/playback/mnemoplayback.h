#pragma once

// The history playback worker of one mnemo: a thread that reads the values of
// the mnemo's passports at the playback time from the host's history service.
// It never touches the mnemo: each pass's values go, queued, to a main-thread
// sink of the worker that copies them into the records and sets the new-data
// flags; posts still queued when the worker goes are dropped with the sink.

#include "mnemoseams.h"
#include "sxhostintf.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace scopix {

class TMnemo;

// The main window's playback animation.
class TPlaybackAnimation
{
public:
    virtual ~TPlaybackAnimation() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};
// Not owned; nullptr: none.
void SetPlaybackAnimation(TPlaybackAnimation *animation);
// Workers busy right now (main thread).
int PlaybackBusyCount();

// One value record as the worker sees it: Record points at the worker's own
// copy of the mnemo's record at Index.
struct TPasspParam
{
    TPassp *Record = nullptr;
    int Index = 0;
    QString Source;
    int ID = 0;
    bool NotInHistory = false;
};

class TPasspParamList
{
public:
    void Add(TPasspParam param) { m_items.push_back(std::move(param)); }
    // The first item of the source (letter case ignored) and number, or nullptr.
    TPasspParam *FindParam(const QString &Source, int ID);
    // By source, letter case ignored, records without a source first.
    void Sort();
    int Count() const { return int(m_items.size()); }
    TPasspParam &operator[](int i) { return m_items[size_t(i)]; }

private:
    std::vector<TPasspParam> m_items;
};

// Offsets in a history sample.
struct THistorySampleLayout
{
    static constexpr int ID = 0;
    static constexpr int Time = 16;
    static constexpr int HistoryByte = 24;
    static constexpr int State = 25;
    static constexpr int ValueKind = 26;
    static constexpr int Value = 27;
    static constexpr int ResultKind = 85;
    static constexpr int Size = 89;
};

class TPlaybackSink;

// What a worker queues for its sink.
struct TPlaybackUpdate
{
    int Index;
    TPassp Value;
};
struct TPlaybackMessage
{
    enum TKind { AnimationOn, AnimationOff, Values, MarkAll } Kind = Values;
    std::vector<TPlaybackUpdate> Updates;
    bool SetFlags = false;
};

class TMnemoPlaybackThread : public TPlaybackWorker
{
public:
    // Starts the thread. history: the host's history service, valid for the
    // worker's life; its two playback calls run on the worker's thread.
    TMnemoPlaybackThread(TMnemo &mnemo, ISXHistoryDB &history);
    ~TMnemoPlaybackThread() override;

    void SetTime(TDateTime time) override;
    void Terminate() override;
    void Wait() override;

    bool Failed() const { return m_failed.load(); }
    TDateTime RequestedTime() const { return m_requestedTime.load(); }

private:
    friend class TPlaybackSink;
    void run();
    void pass();
    void readBatch(std::vector<int> &batch);
    static bool sampleCallback(void *userData, const void *sample);
    bool sample(const std::uint8_t *bytes);
    void setNoData(TPasspParam &p);
    void send(TPlaybackMessage message);
    void post(bool setFlags);
    void postAnimation(bool on);
    // On the main thread: every record 252 or 253 at the requested time.
    void markAll();

    TMnemo &m_mnemo;
    ISXHistoryDB &m_history;
    std::unique_ptr<TPlaybackSink> m_sink;
    // Taken on the main thread at creation; the records outlive the worker.
    std::vector<TPassp *> m_records;
    std::vector<TPasspHead> m_heads;

    // Worker thread only.
    std::vector<TPassp> m_copies;
    std::vector<bool> m_dirty;
    std::vector<bool> m_seen;
    TPasspParamList m_params;
    QString m_currentSource;
    TDateTime m_processedTime = 0;

    // Written by the worker before m_failed is set, read after.
    std::vector<bool> m_notInHistory;

    std::atomic<TDateTime> m_requestedTime{0};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_terminated{false};

    // The auto-reset event.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_signalled = false;

    std::mutex m_outboxMutex;
    std::deque<TPlaybackMessage> m_outbox;

    std::thread m_thread;
};

// The worker factory the mnemos are given.
TPlaybackWorkerFactory PlaybackWorkerFactory(ISXHistoryDB &history);

} // namespace scopix
