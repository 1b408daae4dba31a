#include "data/services/zavro_db/zavro_db.h"

#include "core/log/zavro_logger.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/db_failure.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <QObject>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace zavro {

namespace {

// SQLite counts every allocation for its memory statistics under one process-wide mutex: a tenth
// of the database thread's instructions in a remote change's write. Nothing reads those
// statistics, so they are off, set while the process starts, before any connection exists (SQLite
// takes the setting only before its first use). It changes nothing of any file or connection.
[[maybe_unused]] const bool sqliteMemoryStatisticsOff =
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

} // namespace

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
/// queries. The queue is the only state both threads touch, always under the mutex.
class DbEngine
{
public:
    DbEngine(std::string path, ZavroDbOptions options)
        : m_path(std::move(path)), m_options(std::move(options))
    {
        m_thread = std::thread([this] { loop(); });
    }
    ~DbEngine() { close(); }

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

    void submit(Job job)
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_stopping) {
                job.seq = m_nextSeq++;
                m_queue.push_back(std::move(job));
                m_wake.notify_one();
                return;
            }
        }
        job.run(nullptr, &closedFailure());
    }

    void close()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            m_stopping = true;
            m_wake.notify_one();
        }
        m_thread.join();
        // A listened query holds its stream, and the stream holds the query: let go of both.
        for (const auto &watch : std::exchange(watches, {})) {
            watch->active = false;
            watch->keepAlive.reset();
        }
    }

    bool isClosed() const { return closedOnMain; }

    static const Failure &closedFailure()
    {
        static const Failure failure = Failure::unknown("The local database is closed.");
        return failure;
    }

    // Main thread only.
    std::uint64_t nextTransactionId = 1;
    std::vector<std::shared_ptr<DbWatch>> watches;
    std::int64_t liveQueryRuns = 0;
    std::int64_t roundTrips = 0;
    QObject context;
    bool closedOnMain = false;

private:
    // Database thread: runs the jobs in order; while a transaction holds the connection only its
    // own jobs run, the others keep their place.
    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            auto it = std::find_if(m_queue.begin(), m_queue.end(), [this](const Job &job) {
                return m_active == 0 || job.tag == m_active;
            });
            if (it == m_queue.end()) {
                if (m_stopping)
                    break;
                m_wake.wait(lock);
                continue;
            }
            Job job = std::move(*it);
            m_queue.erase(it);
            lock.unlock();
            ensureOpen(job.seq);
            job.run(m_connection.get(), m_openFailure ? &*m_openFailure : nullptr);
            const bool holds = m_connection && m_connection->savepointDepth() > 0;
            job.run = nullptr;
            lock.lock();
            if (job.begins && holds && m_active == 0)
                m_active = job.begins;
            if (job.ends)
                m_active = 0;
        }
        // Whatever waits for a transaction that will never end fails.
        auto left = std::exchange(m_queue, {});
        lock.unlock();
        for (auto &job : left)
            job.run(nullptr, &closedFailure());
        // A transaction whose next statement never came (the App quit inside it) is undone here,
        // so the file closes without a journal beside it.
        if (m_connection && !sqlite3_get_autocommit(m_connection->database().getHandle())) {
            try {
                m_connection->execute("ROLLBACK");
            } catch (...) {
                // SQLite has undone it already (a full disk, an I/O error); closing is all left.
            }
        }
        m_connection.reset();
    }

    // A failed open is not kept: the jobs that were waiting for it share its failure, and the
    // next job tries again, so a file another program held locked, or a folder made writable
    // again, works without a restart.
    void ensureOpen(std::uint64_t seq)
    {
        if (m_connection)
            return;
        if (m_openFailure && seq < m_failedBefore)
            return;
        m_openFailure.reset();
        if (auto failure = open()) {
            m_openFailure = std::move(failure);
            std::lock_guard lock(m_mutex);
            m_failedBefore = m_nextSeq;
        }
    }

    std::optional<Failure> open()
    {
        if (m_path.empty())
            return Failure::unknown("The database path dbFilepath is not set.");
        const auto parent = std::filesystem::path(m_path).parent_path();
        std::error_code error;
        if (!parent.empty())
            std::filesystem::create_directories(parent, error);
        if (error)
            return openFailure(DatabaseUnavailableReason::NotWritable,
                               databaseFailure(SQLITE_CANTOPEN, SQLITE_CANTOPEN, error.value(),
                                               "cannot create the database directory"));
        std::unique_ptr<DbConnection> connection;
        try {
            const auto busyMs = static_cast<int>(m_options.busyTimeout.count());
            // Only this thread ever touches the connection and its statements, so SQLite need not
            // lock them on every call (its per-call mutexes were a tenth of a remote change's
            // write). The file goes through SQLite's own file layer: a journal write is
            // acknowledged only once it reached the file, so a full disk fails the write that met
            // it and a rollback finds every page it needs. Gathering the journal's writes saved
            // write calls but, once a gathered write failed later, left pages counted as journaled
            // that were not, and a full disk then corrupted the file.
            connection = std::make_unique<DbConnection>(std::make_unique<SQLite::Database>(
                m_path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX,
                busyMs));
            // SQLite falls back to reading when the file refuses writes; every later write would
            // then fail one by one, so the open fails instead.
            if (sqlite3_db_readonly(connection->database().getHandle(), "main") == 1)
                return openFailure(DatabaseUnavailableReason::NotWritable,
                                   databaseFailure(SQLITE_READONLY, SQLITE_READONLY, 0,
                                                   "the database file is read-only"));
            connection->execute("BEGIN IMMEDIATE");
            if (m_options.probeWrites) {
                if (auto refused = probeWrites(*connection)) {
                    rollbackOpen(*connection);
                    return refused;
                }
            }
            Result<void> migrated;
            try {
                if (m_options.migration)
                    migrated = m_options.migration(connection->database());
            } catch (...) {
                migrated = databaseFailure(std::current_exception(), connection->systemErrno());
            }
            if (!migrated) {
                rollbackOpen(*connection);
                return openFailure(DatabaseUnavailableReason::Unreadable, migrated.failure());
            }
            connection->execute("COMMIT");
            // Foreign keys cannot be switched inside a transaction, so this follows the commit.
            connection->execute("PRAGMA foreign_keys = ON");
            const auto rows = connection->select("PRAGMA foreign_keys");
            if (rows.empty() || rows[0].values().empty() ||
                rows[0].values()[0] != SqlValue{std::int64_t{1}})
                return Failure::unknown("The database refused to switch foreign keys on.");
            // SQLite's default page cache is 2 MiB: a few thousand documents. Remote changes read
            // and write rows all over a store of 10^5, and each page missed is read again from
            // the file. The cache grows only as pages are used; durability is the journal's.
            connection->execute("PRAGMA cache_size = -32768");
            m_connection = std::move(connection);
            return std::nullopt;
        } catch (...) {
            const auto failure = databaseFailure(std::current_exception(),
                                                 connection ? connection->systemErrno() : 0);
            std::error_code existsError;
            // A file that is there and does not open is unreadable; one that cannot be made
            // means its folder takes no new files.
            const bool exists = std::filesystem::exists(m_path, existsError);
            return openFailure(exists ? DatabaseUnavailableReason::Unreadable
                                      : DatabaseUnavailableReason::NotWritable,
                               failure);
        }
    }

    // A write that is undone at once: the rollback journal is created beside the file, so a folder
    // that takes no new files fails here, before any statement of the App has run.
    static std::optional<Failure> probeWrites(DbConnection &connection)
    {
        try {
            const auto rows = connection.select("PRAGMA user_version");
            const std::int64_t *stored = rows.empty() || rows[0].values().empty()
                                             ? nullptr
                                             : std::get_if<std::int64_t>(&rows[0].values()[0]);
            const std::int64_t version = stored ? *stored : 0;
            connection.execute("SAVEPOINT zavro_write_probe");
            connection.execute("PRAGMA user_version = " + std::to_string(version));
            connection.execute("ROLLBACK TO zavro_write_probe");
            connection.execute("RELEASE zavro_write_probe");
            return std::nullopt;
        } catch (...) {
            return openFailure(DatabaseUnavailableReason::NotWritable,
                               databaseFailure(std::current_exception(), connection.systemErrno()));
        }
    }

    static void rollbackOpen(DbConnection &connection)
    {
        // After SQLITE_FULL (and some I/O errors) SQLite has rolled the transaction back itself;
        // a second ROLLBACK would fail and hide the full disk behind its error.
        if (!sqlite3_get_autocommit(connection.database().getHandle()))
            connection.execute("ROLLBACK");
    }

    // The failure of an open, as the start-up tells its cases apart: a full disk stays a full
    // disk, a reason the cause already names stays, and the engine's own codes name theirs;
    // `fallback` is the reason of everything else.
    static Failure openFailure(DatabaseUnavailableReason fallback, const Failure &cause)
    {
        if (isDiskFull(cause) || cause.kind() == FailureKind::DiskNearFull ||
            cause.kind() == FailureKind::DatabaseUnavailable)
            return cause;
        auto reason = fallback;
        const auto *support = cause.supportData();
        if (support && support->is_object() && support->contains("sqliteCode") &&
            (*support)["sqliteCode"].is_number_integer()) {
            switch ((*support)["sqliteCode"].get<int>()) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED: reason = DatabaseUnavailableReason::Busy; break;
            case SQLITE_READONLY:
            case SQLITE_PERM: reason = DatabaseUnavailableReason::NotWritable; break;
            case SQLITE_CORRUPT:
            case SQLITE_NOTADB: reason = DatabaseUnavailableReason::Unreadable; break;
            default: break;
            }
        }
        const auto message = cause.message().value_or("The local database cannot be opened.");
        if (support)
            return Failure::make(FailureKind::DatabaseUnavailable, message,
                                 DatabaseUnavailableDetails{reason}, *support);
        return Failure::make(FailureKind::DatabaseUnavailable, message,
                             DatabaseUnavailableDetails{reason});
    }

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

namespace {

void rerunWatch(const std::shared_ptr<DbWatch> &watch);

void notifyTables(DbEngine &engine, const TableSet &tables)
{
    if (tables.empty())
        return;
    const auto watches = engine.watches;
    for (const auto &watch : watches) {
        const bool reads = std::any_of(watch->tables.begin(), watch->tables.end(),
                                       [&](const std::string &t) { return tables.contains(t); });
        if (watch->active && reads)
            rerunWatch(watch);
    }
}

void rerunWatch(const std::shared_ptr<DbWatch> &watch)
{
    const auto engine = watch->engine.lock();
    if (!engine || engine->isClosed())
        return;
    if (watch->running) {
        watch->dirty = true;
        return;
    }
    watch->running = true;
    watch->dirty = false;
    ++engine->liveQueryRuns;
    auto promise = std::make_shared<QPromise<Result<std::vector<SqlRow>>>>();
    auto future = promise->future();
    promise->start();
    // The continuation goes on before the job is queued: attached to a future that the database
    // thread finishes at that very moment, Qt can run it twice, the second time with a promise
    // already moved away, which crashes on the main thread.
    future.then(&engine->context, [watch](const Result<std::vector<SqlRow>> &rows) {
        watch->running = false;
        if (!watch->active)
            return;
        watch->deliver(rows);
        if (watch->dirty && watch->active)
            rerunWatch(watch);
    });
    engine->submit({.tag = 0,
                    .run = [promise, sql = watch->sql, args = watch->args](DbConnection *connection,
                                                                           const Failure *failure) {
                        if (!connection) {
                            promise->addResult(Result<std::vector<SqlRow>>(*failure));
                        } else {
                            try {
                                promise->addResult(
                                    Result<std::vector<SqlRow>>(connection->select(sql, args)));
                            } catch (...) {
                                promise->addResult(Result<std::vector<SqlRow>>(
                                    dbWorkFailure(connection, std::current_exception())));
                            }
                        }
                        promise->finish();
                    }});
}

} // namespace

void submitDbJob(const std::shared_ptr<DbEngine> &engine, const std::shared_ptr<DbTxState> &tx,
                 DbJob job)
{
    if (tx && tx->ended) {
        static const Failure ended = Failure::unknown("The transaction has already ended.");
        job(nullptr, &ended);
        return;
    }
    ++engine->roundTrips;
    engine->submit({.tag = tx ? tx->id : 0, .run = std::move(job)});
}

Failure dbWorkFailure(DbConnection *connection, const std::exception_ptr &error)
{
    return databaseFailure(error, connection ? connection->systemErrno() : 0);
}

void noteDbWrites(const std::shared_ptr<DbEngine> &engine, const std::shared_ptr<DbTxState> &tx,
                  const TableSet &tables)
{
    if (tables.empty())
        return;
    if (tx) {
        tx->writes.insert(tables.begin(), tables.end());
        return;
    }
    notifyTables(*engine, tables);
}

std::shared_ptr<DbTxState> newDbTransaction(const std::shared_ptr<DbEngine> &engine,
                                            const std::shared_ptr<DbTxState> &parent)
{
    auto state = std::make_shared<DbTxState>();
    state->parent = parent;
    state->id = parent ? parent->id : engine->nextTransactionId++;
    return state;
}

namespace {

QFuture<Result<void>> submitControl(const std::shared_ptr<DbEngine> &engine, DbEngine::Job job,
                                    std::function<void(DbConnection &)> work)
{
    auto promise = std::make_shared<QPromise<Result<void>>>();
    auto future = promise->future();
    promise->start();
    job.run = [promise, work = std::move(work)](DbConnection *connection, const Failure *failure) {
        if (!connection) {
            promise->addResult(Result<void>(*failure));
        } else {
            try {
                work(*connection);
                promise->addResult(Result<void>());
            } catch (...) {
                promise->addResult(
                    Result<void>(dbWorkFailure(connection, std::current_exception())));
            }
        }
        promise->finish();
    };
    ++engine->roundTrips;
    engine->submit(std::move(job));
    return future;
}

} // namespace

QCoro::Task<Result<void>> beginDbTransaction(std::shared_ptr<DbEngine> engine,
                                             std::shared_ptr<DbTxState> tx)
{
    if (tx->parent && tx->parent->ended)
        co_return Failure::unknown("The transaction has already ended.");
    DbEngine::Job job;
    if (tx->parent)
        job.tag = tx->id;
    else
        job.begins = tx->id;
    auto begun = submitControl(engine, std::move(job),
                               [](DbConnection &connection) { connection.beginSavepoint(); });
    co_return co_await begun;
}

QCoro::Task<Result<void>> endDbTransaction(std::shared_ptr<DbEngine> engine,
                                           std::shared_ptr<DbTxState> tx, bool commit)
{
    DbEngine::Job job;
    job.tag = tx->id;
    job.ends = !tx->parent;
    auto ending = submitControl(engine, std::move(job), [commit](DbConnection &c) {
        if (commit) {
            try {
                c.releaseSavepoint();
                return;
            } catch (...) {
                // A commit that fails (a full disk) leaves the savepoint open: undo it too.
                c.rollbackSavepoint();
                throw;
            }
        }
        c.rollbackSavepoint();
    });
    auto result = co_await ending;
    tx->ended = true;
    // The writes are announced when the transaction ends, committed or rolled back; those of a
    // savepoint belong to its enclosing transaction.
    if (tx->parent)
        tx->parent->writes.insert(tx->writes.begin(), tx->writes.end());
    else if (!engine->isClosed())
        notifyTables(*engine, tx->writes);
    co_return result;
}

std::shared_ptr<DbWatch> newDbWatch(const std::shared_ptr<DbEngine> &engine, std::string sql,
                                    SqlArgs args, TableSet tables, DbWatchDelivery deliver)
{
    auto watch = std::make_shared<DbWatch>();
    watch->engine = engine;
    watch->sql = std::move(sql);
    watch->args = std::move(args);
    watch->tables = std::move(tables);
    watch->deliver = std::move(deliver);
    return watch;
}

void startDbWatch(const std::shared_ptr<DbWatch> &watch, std::shared_ptr<void> keepAlive)
{
    const auto engine = watch->engine.lock();
    if (!engine || engine->isClosed())
        return;
    watch->keepAlive = std::move(keepAlive);
    watch->active = true;
    engine->watches.push_back(watch);
    rerunWatch(watch);
}

void stopDbWatch(const std::shared_ptr<DbWatch> &watch)
{
    watch->active = false;
    watch->dirty = false;
    if (const auto engine = watch->engine.lock())
        std::erase(engine->watches, watch);
    // Dropped last: it may hold the stream whose cancel is running now.
    auto keepAlive = std::exchange(watch->keepAlive, nullptr);
}

} // namespace detail

void DbBatch::add(std::shared_ptr<const std::string> sql, ColumnValues values, SqlArgs args,
                  std::string_view table)
{
    m_statements.push_back({std::move(sql), std::move(values), std::move(args)});
    // Looked up first: most statements of a batch write a table it already names.
    if (!table.empty() && m_writes.find(table) == m_writes.end())
        m_writes.emplace(table);
}

std::shared_ptr<const std::string> DbBatch::shapedSql(const TableDescription &table,
                                                      const ColumnValues &values, int kind,
                                                      const std::function<std::string()> &build)
{
    auto &shape = m_lastShape;
    const bool same =
        shape.sql && shape.table == &table && shape.kind == kind &&
        std::equal(shape.columns.begin(), shape.columns.end(), values.begin(), values.end(),
                   [](std::string_view c, const ColumnValue &v) { return c == v.column; });
    if (same)
        return shape.sql;
    shape.table = &table;
    shape.kind = kind;
    shape.columns.clear();
    for (const auto &v : values)
        shape.columns.push_back(v.column);
    shape.sql = std::make_shared<const std::string>(build());
    return shape.sql;
}

namespace {

SqlArgs takeArgs(ColumnValues &values, SqlArgs extra = {})
{
    SqlArgs args;
    args.reserve(values.size() + extra.size());
    for (auto &v : values)
        args.push_back(std::move(v.value));
    for (auto &e : extra)
        args.push_back(std::move(e));
    return args;
}

} // namespace

void DbBatch::insert(const TableDescription &table, ColumnValues values, InsertMode mode)
{
    if (m_failure)
        return;
    if (auto valid = validateIntegrity(table, values, WriteKind::Insert); !valid) {
        m_failure = valid.failure();
        return;
    }
    auto sql = shapedSql(table, values, 1 + static_cast<int>(mode),
                         [&] { return insertSql(table, values, mode); });
    add(std::move(sql), std::move(values), {}, table.name);
}

void DbBatch::upsert(const TableDescription &table, ColumnValues values,
                     const std::vector<std::string_view> &conflictColumns)
{
    if (m_failure)
        return;
    if (auto valid = validateIntegrity(table, values, WriteKind::Insert); !valid) {
        m_failure = valid.failure();
        return;
    }
    auto sql = std::make_shared<const std::string>(upsertSql(table, values, conflictColumns));
    add(std::move(sql), std::move(values), {}, table.name);
}

void DbBatch::update(const TableDescription &table, ColumnValues values, const std::string &where,
                     SqlArgs whereArgs)
{
    if (m_failure)
        return;
    if (auto valid = validateIntegrity(table, values, WriteKind::Update); !valid) {
        m_failure = valid.failure();
        return;
    }
    auto sql = std::make_shared<const std::string>(updateSql(table, values, where));
    add(std::move(sql), std::move(values), std::move(whereArgs), table.name);
}

void DbBatch::deleteWhere(const TableDescription &table, const std::string &where,
                          SqlArgs whereArgs)
{
    if (m_failure)
        return;
    auto sql = std::make_shared<const std::string>("DELETE FROM " + quoteSqlIdentifier(table.name) +
                                                   (where.empty() ? "" : " WHERE " + where));
    add(std::move(sql), {}, std::move(whereArgs), table.name);
}

void DbBatch::customStatement(std::string sql, SqlArgs args)
{
    if (m_failure)
        return;
    add(std::make_shared<const std::string>(std::move(sql)), {}, std::move(args), {});
}

void DbBatch::customStatement(std::shared_ptr<const std::string> sql, SqlArgs args)
{
    if (m_failure)
        return;
    add(std::move(sql), {}, std::move(args), {});
}

void DbBatch::customStatementChangingOneRow(std::shared_ptr<const std::string> sql, SqlArgs args)
{
    if (m_failure)
        return;
    add(std::move(sql), {}, std::move(args), {});
    m_statements.back().changesOneRow = true;
}

QCoro::Task<Result<std::int64_t>> DbExecutor::insert(const TableDescription &table,
                                                     ColumnValues values, InsertMode mode)
{
    if (auto valid = validateIntegrity(table, values, WriteKind::Insert); !valid)
        return detail::readyDbResult<std::int64_t>(valid.failure());
    return run<std::int64_t>(
        [sql = insertSql(table, values, mode), args = argsOf(values)](DbConnection &c) {
            c.execute(sql, args);
            return Result<std::int64_t>(c.lastInsertRowId());
        },
        {std::string(table.name)});
}

QCoro::Task<Result<void>> DbExecutor::upsert(const TableDescription &table, ColumnValues values,
                                             std::vector<std::string_view> conflictColumns)
{
    if (auto valid = validateIntegrity(table, values, WriteKind::Insert); !valid)
        return detail::readyDbResult<void>(valid.failure());
    return run<void>(
        [sql = upsertSql(table, values, conflictColumns), args = argsOf(values)](DbConnection &c) {
            c.execute(sql, args);
            return Result<void>();
        },
        {std::string(table.name)});
}

QCoro::Task<Result<std::int64_t>> DbExecutor::update(const TableDescription &table,
                                                     ColumnValues values, const std::string &where,
                                                     SqlArgs whereArgs)
{
    if (auto valid = validateIntegrity(table, values, WriteKind::Update); !valid)
        return detail::readyDbResult<std::int64_t>(valid.failure());
    if (values.empty())
        return detail::readyDbResult<std::int64_t>(std::int64_t{0});
    return run<std::int64_t>(
        [sql = updateSql(table, values, where), args = takeArgs(values, std::move(whereArgs))](
            DbConnection &c) { return Result<std::int64_t>(c.execute(sql, args)); },
        {std::string(table.name)});
}

QCoro::Task<Result<std::int64_t>>
DbExecutor::deleteWhere(const TableDescription &table, const std::string &where, SqlArgs whereArgs)
{
    return run<std::int64_t>(
        [sql = "DELETE FROM " + quoteSqlIdentifier(table.name) +
               (where.empty() ? "" : " WHERE " + where),
         args = std::move(whereArgs)](DbConnection &c) {
            return Result<std::int64_t>(c.execute(sql, args));
        },
        {std::string(table.name)});
}

QCoro::Task<Result<void>> DbExecutor::customStatement(std::string sql, SqlArgs args)
{
    return run<void>([sql = std::move(sql), args = std::move(args)](DbConnection &c) {
        c.execute(sql, args);
        return Result<void>();
    });
}

QCoro::Task<Result<std::vector<SqlRow>>> DbExecutor::customSelect(std::string sql, SqlArgs args)
{
    return run<std::vector<SqlRow>>(
        [sql = std::move(sql), args = std::move(args)](DbConnection &c) {
            return Result<std::vector<SqlRow>>(c.select(sql, args));
        });
}

void DbBatch::runStatements(DbConnection &c, const std::vector<Statement> &statements)
{
    c.beginSavepoint();
    try {
        // Rows of one shape share their text, so the statement is looked up once per run.
        const std::string *lastSql = nullptr;
        sqlite3_stmt *prepared = nullptr;
        for (const auto &statement : statements) {
            if (statement.sql.get() != lastSql) {
                prepared = c.prepare(*statement.sql);
                lastSql = statement.sql.get();
            }
            const auto changed = c.executePrepared(prepared, statement.values, statement.args);
            if (statement.changesOneRow && changed != 1)
                throw SQLite::Exception("a statement that must change one row changed " +
                                        std::to_string(changed));
        }
        c.releaseSavepoint();
    } catch (...) {
        c.rollbackSavepoint();
        throw;
    }
}

Result<TableSet> DbBatch::execute(DbConnection &connection)
{
    if (m_failure)
        return *m_failure;
    if (!m_statements.empty())
        runStatements(connection, m_statements);
    return m_writes;
}

QCoro::Task<Result<void>> DbExecutor::batch(std::function<void(DbBatch &)> build)
{
    DbBatch collected;
    build(collected);
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    auto sent = batch(std::move(collected));
    co_return co_await std::move(sent);
}

QCoro::Task<Result<void>> DbExecutor::batch(DbBatch collected)
{
    if (collected.m_failure)
        co_return *collected.m_failure;
    if (collected.m_statements.empty())
        co_return Result<void>();
    // The statements are freed here on the main thread, where they were allocated: freeing
    // thousands of small blocks from the database thread contends for the allocator's lock.
    auto statements =
        std::make_shared<const std::vector<DbBatch::Statement>>(std::move(collected.m_statements));
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    std::function<Result<void>(DbConnection &)> work = [statements](DbConnection &c) mutable {
        // Let go before the caller resumes, so the caller's reference is the last one.
        const auto held = std::exchange(statements, nullptr);
        DbBatch::runStatements(c, *held);
        return Result<void>();
    };
    auto written = co_await run<void>(std::move(work), std::move(collected.m_writes));
    co_return written;
}

DbTransaction DbExecutor::endedTransaction() const
{
    auto state = std::make_shared<detail::DbTxState>();
    state->ended = true;
    return DbTransaction(m_engine, std::move(state));
}

void DbExecutor::markTablesUpdated(const TableSet &tables)
{
    detail::noteDbWrites(m_engine, m_tx, tables);
}

ZavroDb::ZavroDb(std::string filePath, SchemaMigration migration)
    : ZavroDb(std::move(filePath), ZavroDbOptions{.migration = std::move(migration)})
{}

ZavroDb::ZavroDb(std::string filePath, ZavroDbOptions options)
    : DbExecutor(std::make_shared<detail::DbEngine>(std::move(filePath), std::move(options)),
                 nullptr)
{}

ZavroDb::~ZavroDb()
{
    close();
}

void ZavroDb::close()
{
    m_engine->closedOnMain = true;
    m_engine->close();
}

std::int64_t ZavroDb::roundTrips() const
{
    return m_engine->roundTrips;
}

std::int64_t ZavroDb::liveQueryRuns() const
{
    return m_engine->liveQueryRuns;
}

Stream<std::vector<SqlRow>> ZavroDb::watchRows(std::string sql, SqlArgs args, TableSet tables)
{
    return watch<SqlRow>(std::move(sql), std::move(args), std::move(tables),
                         [](const SqlRow &row) { return Result<SqlRow>(row); });
}

std::string DbDurability::label() const
{
    return "journal " + journalMode + ", synchronous " + synchronous;
}

QCoro::Task<Result<DbDurability>> readDbDurability(DbExecutor &db)
{
    std::function<Result<DbDurability>(DbConnection &)> read =
        [](DbConnection &connection) -> Result<DbDurability> {
        const auto journal = connection.select("PRAGMA journal_mode");
        const auto sync = connection.select("PRAGMA synchronous");
        const auto *mode = journal.empty() || journal[0].values().empty()
                               ? nullptr
                               : std::get_if<std::string>(&journal[0].values()[0]);
        const auto *level = sync.empty() || sync[0].values().empty()
                                ? nullptr
                                : std::get_if<std::int64_t>(&sync[0].values()[0]);
        if (!mode || !level)
            return Failure::unknown("The database did not name its journal and synchronous mode.");
        static constexpr std::array<const char *, 4> levels = {"off", "normal", "full", "extra"};
        DbDurability durability;
        durability.journalMode = *mode;
        durability.synchronous = *level >= 0 && *level < static_cast<std::int64_t>(levels.size())
                                     ? levels[static_cast<std::size_t>(*level)]
                                     : std::to_string(*level);
        return durability;
    };
    co_return co_await db.run<DbDurability>(std::move(read));
}

} // namespace zavro
