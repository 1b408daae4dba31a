#include "data/services/zavro_db/db_engine.h"

#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/db_failure.h"

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <utility>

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

DbEngine::DbEngine(std::string path, ZavroDbOptions options)
    : m_path(std::move(path)), m_options(std::move(options))
{
    m_thread = std::thread([this] { loop(); });
}

DbEngine::~DbEngine()
{
    close();
}

void DbEngine::submit(Job job)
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

void DbEngine::close()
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

const Failure &DbEngine::closedFailure()
{
    static const Failure failure = Failure::unknown("The local database is closed.");
    return failure;
}

// Database thread: runs the jobs in order; while a transaction holds the connection only its
// own jobs run, the others keep their place.
void DbEngine::loop()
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
void DbEngine::ensureOpen(std::uint64_t seq)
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

std::optional<Failure> DbEngine::open()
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
            m_path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX, busyMs));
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
        const auto failure =
            databaseFailure(std::current_exception(), connection ? connection->systemErrno() : 0);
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
std::optional<Failure> DbEngine::probeWrites(DbConnection &connection)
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

void DbEngine::rollbackOpen(DbConnection &connection)
{
    // After SQLITE_FULL (and some I/O errors) SQLite has rolled the transaction back itself;
    // a second ROLLBACK would fail and hide the full disk behind its error.
    if (!sqlite3_get_autocommit(connection.database().getHandle()))
        connection.execute("ROLLBACK");
}

// The failure of an open, as the start-up tells its cases apart: a full disk stays a full
// disk, a reason the cause already names stays, and the engine's own codes name theirs;
// `fallback` is the reason of everything else.
Failure DbEngine::openFailure(DatabaseUnavailableReason fallback, const Failure &cause)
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

} // namespace detail

} // namespace zavro
