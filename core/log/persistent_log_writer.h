#pragma once

#include "core/log/log_retention_policy.h"
#include "core/log/log_time.h"
#include "core/log/log_worker.h"
#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <utility>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace zavro {

/// The main-thread front of the persistent JSON-lines log. It only builds, deduplicates and
/// queues records; its worker (`LogWorker`) owns the files. Full disk, a lock held elsewhere or a
/// hung worker make it drop and count records, never wait. Main thread only.
class PersistentLogWriter : public QObject
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    /// Makes the request handler of each new worker; the default runs a `LogFileStore`.
    using HandlerFactory = std::function<LogWorker::Handler(const std::string &supportDirectory,
                                                            const std::string &run)>;

    struct Options
    {
        WallClock clock = systemWallClock();
        HandlerFactory handlerFactory;
        /// The 2-second drain, the 900-second prune and the deadline check; tests drive `tick`
        /// and `checkDeadlines` themselves.
        bool timers = true;
    };

    static constexpr auto requestDeadline = std::chrono::milliseconds(5000);
    static constexpr auto exportDeadline = std::chrono::milliseconds(30000);
    static constexpr auto hardDeadline = std::chrono::milliseconds(60000);
    static constexpr auto repetitionWindow = std::chrono::seconds(30);
    static constexpr auto failureBackOff = std::chrono::seconds(30);
    static constexpr std::size_t batchBytes = 64000;
    static constexpr std::size_t maxRepetitionSlots = 128;
    static constexpr std::size_t maxReportedFailures = 32;

    PersistentLogWriter(std::string supportDirectory,
                        std::function<void(const std::string &)> onFailure, Options options);
    /// Writes everything still queued (repetition summaries included) before it goes, waiting at
    /// most `requestDeadline` for the worker.
    ~PersistentLogWriter() override;

    /// Spawns the worker, prunes and starts the timers; fails when no worker can be started.
    static QCoro::Task<Result<std::unique_ptr<PersistentLogWriter>>>
    start(std::string supportDirectory, std::function<void(const std::string &)> onFailure,
          Options options);

    /// The process's writer, none until start-up has published one.
    static PersistentLogWriter *instance();
    static void setInstance(PersistentLogWriter *writer);

    /// Queues one record; nothing while paused and nothing for "verbose".
    void log(const std::string &level, const std::string &component, const std::string &message,
             const Json *context = nullptr,
             const std::optional<std::string> &exception = std::nullopt,
             const std::optional<std::string> &stack = std::nullopt);

    /// Summarises every repetition slot and writes everything queued.
    QCoro::Task<> flush();
    /// The worker's status with "droppedEntries", "writeError" and "workerRestarts" added.
    QCoro::Task<Result<std::shared_ptr<const Json>>> status();
    QCoro::Task<> prune();
    /// One export at a time: a second one fails at once with "An export is already running".
    QCoro::Task<Result<void>> exportTo(std::string target, std::shared_ptr<const Json> metadata);
    /// Runs `action` while the log files are closed and the lock is held by the worker.
    QCoro::Task<Result<void>> duringCleanup(std::function<QCoro::Task<Result<void>>()> action);

    /// Runs a clean-up of an application-support directory while no log file is open there: through
    /// the running writer when it writes that directory, else under the lock file (failing at once
    /// when another process holds it), or alone when the directory does not exist.
    static QCoro::Task<Result<void>>
    coordinateCleanup(std::string directory, std::function<QCoro::Task<Result<void>>()> action);

    /// The 2-second step: summarise finished repetition windows, then drain.
    void tick();
    /// Reports stalls and replaces a worker past the hard deadline; run every 250 ms.
    void checkDeadlines();
    /// The 900-second prune, not awaited; a failure is recorded like a lost write.
    void pruneInBackground();

    const std::string &supportDirectory() const { return m_supportDirectory; }
    std::string directory() const { return m_supportDirectory + "/logs"; }
    const std::string &run() const { return m_run; }
    std::int64_t droppedEntries() const { return m_droppedEntries; }
    int workerRestarts() const { return m_workerRestarts; }
    const std::optional<std::string> &writeError() const { return m_writeError; }
    static bool isStallReport(const std::string &text)
    {
        return text.starts_with("Log writer stalled");
    }

private:
    struct Pending
    {
        std::string bytes;
        bool urgent = false;
        std::chrono::system_clock::time_point time;
    };
    struct Repetition
    {
        std::string key;
        std::chrono::system_clock::time_point firstSeen;
        std::string component;
        std::string level;
        std::int64_t count = 0;
    };
    struct InFlight;
    struct Inbox;
    using ReplyCallback = std::function<void(const Json &reply)>;

    void enqueue(const std::string &level, const std::string &component, const std::string &message,
                 const Json *context, const std::optional<std::string> &exception,
                 const std::optional<std::string> &stack);
    void summarize(Repetition &slot);
    void flushRepetitions(bool all);
    void dropped(std::int64_t n);
    void drain(bool force, std::function<void()> done = {});
    void drainStep();
    void finishDrain();
    void recordFailure(const std::string &text, bool lost);
    void call(std::string method, const Json &arguments, ReplyCallback done);
    QCoro::Task<Json> callAsync(std::string method, const Json &arguments);
    QCoro::Task<> drainAsync(bool force);
    void pump();
    bool spawnWorker();
    void deliver(std::uint64_t generation, const Json &reply);
    void restartWorker(const std::string &text);
    void finalFlush();
    /// Takes the oldest queued records that fit one append, all of one UTC day: the append's
    /// arguments and their size in bytes.
    std::pair<Json, std::size_t> takeBatch();
    std::chrono::system_clock::time_point now() const { return m_clock(); }

    std::string m_supportDirectory;
    std::string m_run;
    std::function<void(const std::string &)> m_onFailure;
    WallClock m_clock;
    HandlerFactory m_handlerFactory;

    std::deque<Pending> m_queue;
    std::size_t m_pendingBytes = 0;
    std::list<Repetition> m_repetitions;
    std::unordered_map<std::string, std::list<Repetition>::iterator> m_repetitionIndex;
    std::set<std::string> m_reportedFailures;
    std::unique_ptr<LogWorker> m_worker;
    std::uint64_t m_workerGeneration = 0;
    std::shared_ptr<Inbox> m_inbox;
    std::int64_t m_requestCounter = 0;
    struct Queued;
    std::deque<std::unique_ptr<Queued>> m_requests;
    std::unique_ptr<InFlight> m_inFlight;
    bool m_draining = false;
    std::vector<std::function<void()>> m_drainWaiters;
    std::int64_t m_sequence = 0;
    std::int64_t m_droppedEntries = 0;
    std::int64_t m_droppedSinceReport = 0;
    std::optional<std::string> m_writeError;
    std::optional<std::string> m_recoveredAfter;
    std::optional<std::chrono::system_clock::time_point> m_retryNotBefore;
    int m_workerRestarts = 0;
    bool m_paused = false;
    bool m_exporting = false;
    QTimer m_tickTimer;
    QTimer m_pruneTimer;
    QTimer m_deadlineTimer;
};

} // namespace zavro
