#pragma once

#include "data/services/zavro_db/zavro_db.h"

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zavro {

namespace detail {

struct DbTxState
{
    // The outermost transaction's id: every statement of it and of its savepoints carries it.
    std::uint64_t id = 0;
    std::shared_ptr<DbTxState> parent;
    TableSet writes;
    bool ended = false;
};

struct DbWatch
{
    std::weak_ptr<DbEngine> engine;
    std::string sql;
    SqlArgs args;
    TableSet tables;
    DbWatchDelivery deliver;
    std::shared_ptr<void> keepAlive;
    bool active = false;
    bool running = false;
    bool dirty = false;
};

/// The database thread with its queue, and the main-thread bookkeeping of transactions and live
/// queries. The queue is the only state both threads touch, always under the mutex. Jobs run in
/// the order they were submitted; while a transaction holds the connection only its own jobs
/// run, the others keep their place. The first job opens and migrates the file; a failed open
/// fails the jobs submitted before it with its failure, and the next job opens again. After
/// `close()` every job fails with `closedFailure()`, and a transaction left open is rolled back.
class DbEngine
{
public:
    DbEngine(std::string path, ZavroDbOptions options);
    ~DbEngine();
    DbEngine(const DbEngine &) = delete;
    DbEngine &operator=(const DbEngine &) = delete;

    struct Job
    {
        std::uint64_t tag = 0;
        // The order of submission; set by submit. Jobs submitted before an open failed share its
        // failure, later ones try to open again.
        std::uint64_t seq = 0;
        DbJob run;
        // A job that begins an outermost transaction makes the connection its own when it
        // leaves a savepoint open; the job that ends it gives the connection back.
        std::uint64_t begins = 0;
        bool ends = false;
    };

    void submit(Job job);
    /// Runs the jobs queued (those of an open transaction only) and closes the file.
    void close();
    bool isClosed() const { return closedOnMain; }
    static const Failure &closedFailure();

    // Main thread only.
    std::uint64_t nextTransactionId = 1;
    std::vector<std::shared_ptr<DbWatch>> watches;
    std::int64_t liveQueryRuns = 0;
    std::int64_t roundTrips = 0;
    QObject context;
    bool closedOnMain = false;

private:
    void loop();
    void ensureOpen(std::uint64_t seq);
    std::optional<Failure> open();
    static std::optional<Failure> probeWrites(DbConnection &connection);
    static void rollbackOpen(DbConnection &connection);
    static Failure openFailure(DatabaseUnavailableReason fallback, const Failure &cause);

    const std::string m_path;
    const ZavroDbOptions m_options;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    std::uint64_t m_active = 0;
    std::uint64_t m_nextSeq = 0;
    bool m_stopping = false;

    // Database thread only.
    std::unique_ptr<DbConnection> m_connection;
    std::optional<Failure> m_openFailure;
    std::uint64_t m_failedBefore = 0;

    std::thread m_thread;
};

} // namespace detail

} // namespace zavro
