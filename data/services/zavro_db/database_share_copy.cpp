/*
 * Produces a shareable copy of a SQLite database with its secrets blanked. The task functions move
 * the work to a worker thread; the saving path picks a temporary name, has the copy written there
 * and renames it onto the target. Writing takes a backup through a read-only source connection,
 * then makes each change on the copy alone: blanking first, compaction last. Failures travel back
 * as results, and the write and rename steps remove their unfinished output.
 */
#include "data/services/zavro_db/database_share_copy.h"

#include "data/services/zavro_db/legacy_secret_migration.h"
#include "data/services/zavro_db/schema/zavro_schema.h"
#include "data/services/zavro_db/tables/table_definition.h"

#include <sqlite3.h>

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace zavro {

namespace fs = std::filesystem;

namespace {

// A writer on the live file holds its lock for moments only; a backup step that meets it waits
// and tries again, at most this often.
constexpr int busyRetries = 200;
// With 201 attempts of 25 ms each, a source that stays busy is given up after about 5 seconds of
// waiting.
constexpr int busyWaitMs = 25;

struct Closer
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

Failure sqliteFailure(sqlite3 *db, const std::string &step)
{
    return Failure::unknown(step + " failed: " + (db ? sqlite3_errmsg(db) : "no connection"));
}

Result<Connection> open(const fs::path &path, int flags)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails, so it is owned before the check:
    // the error text is read from it and it is still closed.
    Connection db(raw);
    if (rc != SQLITE_OK)
        return sqliteFailure(db.get(), "open");
    return db;
}

Result<void> exec(sqlite3 *db, const std::string &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return Result<void>{};
    // The message belongs to SQLite, so it is copied before being freed.
    std::string text = message ? message : "unknown error";
    sqlite3_free(message);
    return Failure::unknown("copy step failed: " + text);
}

bool tableExists(sqlite3 *db, const char *name)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", -1,
                           &statement, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

// A column counts as a key even when it is only one part of a composite primary or unique key.
bool isKeyColumn(const TableDefinition &table, std::string_view column)
{
    for (const char *key : table.primaryKey)
        if (column == key)
            return true;
    for (const auto &unique : table.uniqueKeys)
        for (const char *key : unique)
            if (column == key)
                return true;
    return false;
}

Result<void> backup(sqlite3 *from, sqlite3 *to)
{
    // SQLite records a failed backup start on the destination connection, hence the message is
    // taken from `to`.
    sqlite3_backup *job = sqlite3_backup_init(to, "main", from, "main");
    if (!job)
        return sqliteFailure(to, "backup");
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt <= busyRetries; ++attempt) {
        // -1 copies all remaining pages in one step, so success shows as SQLITE_DONE; any result
        // other than busy or locked ends the loop.
        rc = sqlite3_backup_step(job, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(busyWaitMs);
    }
    // Finishing frees the job and its hold on both connections. The last step's code is kept in
    // `rc` and decides the outcome.
    sqlite3_backup_finish(job);
    if (rc != SQLITE_DONE)
        return Failure::unknown(std::string("backup failed: ") + sqlite3_errstr(rc));
    return Result<void>{};
}

Result<void> blankSecrets(sqlite3 *db)
{
    // Has SQLite overwrite deleted content with zeros, so it is switched on before the first
    // UPDATE.
    if (auto on = exec(db, "PRAGMA secure_delete = ON"); !on)
        return on;
    for (const TableDefinition *table : allTables()) {
        // The copy may lack a declared table, and an UPDATE on it would fail the whole copy.
        if (!tableExists(db, table->name))
            continue;
        for (const auto &column : table->columns) {
            if (!column.secret)
                continue;
            // A key column keeps its rows apart: each gets a placeholder of its own.
            const std::string blank = isKeyColumn(*table, column.name)
                                          ? "'redacted-' || rowid"
                                          : (column.nullable ? "NULL" : "''");
            // In a key column the row with rowid 7 gets 'redacted-7', as one shared value would
            // break uniqueness. Elsewhere the value is NULL if the column allows it, else an empty
            // string, which a NOT NULL column accepts.
            if (auto done = exec(db, "UPDATE " + quotedSqlIdentifier(table->name) + " SET " +
                                         quotedSqlIdentifier(column.name) + " = " + blank);
                !done)
                return done;
        }
    }
    // Older installations kept recorder tokens and signing keys as settings.
    if (tableExists(db, "user_settings")) {
        for (const auto prefix : {recorderTokenKeyPrefix, shareSigningKeyKeyPrefix}) {
            sqlite3_stmt *statement = nullptr;
            if (sqlite3_prepare_v2(
                    db, "UPDATE user_settings SET value = '' WHERE substr(key, 1, ?) = ?", -1,
                    &statement, nullptr) != SQLITE_OK)
                return sqliteFailure(db, "blank settings");
            // The prefix length is bound in bytes while substr counts characters, so the two match
            // only for ASCII prefixes.
            sqlite3_bind_int(statement, 1, static_cast<int>(prefix.size()));
            // A string_view need not end in a null byte, so the length is passed explicitly.
            sqlite3_bind_text(statement, 2, prefix.data(), static_cast<int>(prefix.size()),
                              SQLITE_TRANSIENT);
            const int rc = sqlite3_step(statement);
            sqlite3_finalize(statement);
            if (rc != SQLITE_DONE)
                return sqliteFailure(db, "blank settings");
        }
    }
    // The blanked values must not survive in free pages or a journal.
    if (auto journal = exec(db, "PRAGMA journal_mode = DELETE"); !journal)
        return journal;
    // Comes last because it rebuilds the file from live rows only, dropping pages the updates
    // freed. VACUUM cannot run inside a transaction, so the steps above must each commit on their
    // own.
    return exec(db, "VACUUM");
}

} // namespace

Result<void> writeDatabaseShareCopyNow(const fs::path &source, const fs::path &target)
{
    std::error_code error;
    // symlink_status does not follow links, so even a dangling link at the target counts as
    // existing.
    if (fs::exists(fs::symlink_status(target, error)))
        return Failure::unknown("the copy's target exists already");
    // The lambda's scope closes both connections before the cleanup below, and each early return
    // inside it passes through that cleanup.
    auto result = [&]() -> Result<void> {
        auto from = open(source, SQLITE_OPEN_READONLY);
        if (!from)
            return from.failure();
        auto to = open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!to)
            return to.failure();
        if (auto copied = backup(from.value().get(), to.value().get()); !copied)
            return copied;
        // The live file is no longer needed once the backup is done, so it is released before the
        // longer blanking and vacuum.
        from.value().reset();
        return blankSecrets(to.value().get());
    }();
    if (!result) {
        fs::remove(target, error);
        // An interrupted write can leave SQLite's rollback journal beside the file. Removal errors
        // are ignored so that the first failure is the one reported.
        fs::remove(fs::path(target.string() + "-journal"), error);
    }
    return result;
}

Result<void> saveDatabaseShareCopyNow(const fs::path &source, const fs::path &target)
{
    std::error_code error;
    // A path ending in a separator, such as `dir/`, has an empty file name.
    if (target.filename().empty())
        return Failure::unknown("the copy's target names no file");
    // Replacing the live file with its redacted copy would lose every secret in it.
    if (fs::equivalent(source, target, error))
        return Failure::unknown("the copy's target is the database itself");
    // Beside the target, so the rename stays on one file system and cannot be half done.
    std::random_device random;
    fs::path part;
    for (int attempt = 0; attempt < 8; ++attempt) {
        // For `out/copy.db` a candidate looks like `out/.copy.db.part-123`. After eight taken
        // names `part` stays empty and the save fails.
        const auto candidate = target.parent_path() / ("." + target.filename().string() + ".part-" +
                                                       std::to_string(random()));
        if (!fs::exists(fs::symlink_status(candidate, error))) {
            part = candidate;
            break;
        }
    }
    if (part.empty())
        return Failure::unknown("no free temporary name beside the copy's target");
    // No cleanup is needed here, since a failed write removes its own output.
    if (auto written = writeDatabaseShareCopyNow(source, part); !written)
        return written;
    // Replaces an existing target in one step; until then its old content is untouched.
    fs::rename(part, target, error);
    if (error) {
        // A separate code keeps the removal from overwriting the rename error reported below.
        std::error_code ignored;
        fs::remove(part, ignored);
        return Failure::unknown("the copy could not be moved into place: " + error.message());
    }
    return Result<void>{};
}

QCoro::Task<Result<void>> saveDatabaseShareCopy(fs::path source, fs::path target)
{
    QFuture<Result<void>> future =
        QtConcurrent::run([source = std::move(source), target = std::move(target)] {
            return saveDatabaseShareCopyNow(source, target);
        });
    // Awaiting suspends this coroutine instead of blocking the calling thread while the copy runs.
    Result<void> done = co_await future;
    co_return done;
}

QCoro::Task<Result<void>> writeDatabaseShareCopy(fs::path source, fs::path target)
{
    // The worker reads only its own copies of the paths.
    QFuture<Result<void>> future =
        QtConcurrent::run([source = std::move(source), target = std::move(target)] {
            return writeDatabaseShareCopyNow(source, target);
        });
    Result<void> done = co_await future;
    co_return done;
}

} // namespace zavro
