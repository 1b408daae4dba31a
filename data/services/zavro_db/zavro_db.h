#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "data/services/zavro_db/db_batch.h"
#include "data/services/zavro_db/sql_value.h"
#include "data/services/zavro_db/table_description.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace zavro {

class DbConnection;
class DbTransaction;

/// Brings a freshly opened file to the current schema. Runs once, on the database thread, inside
/// a transaction, before any other statement; it reads and sets PRAGMA user_version itself.
using SchemaMigration = std::function<Result<void>(SQLite::Database &)>;

/// How the database opens its file.
struct ZavroDbOptions
{
    /// The schema steps, from whoever builds the database; none leaves the file's schema as is.
    SchemaMigration migration;
    /// How long a statement waits for a lock another connection holds before it fails as busy.
    std::chrono::milliseconds busyTimeout = std::chrono::seconds{5};
    /// The open proves with a write it undoes at once that the file and its folder take writes.
    /// Off for a connection that only reads, which must not write even a journal (a full disk).
    bool probeWrites = true;
};

namespace detail {

class DbEngine;
struct DbTxState;

using DbJob = std::function<void(DbConnection *connection, const Failure *failure)>;

void submitDbJob(const std::shared_ptr<DbEngine> &engine, const std::shared_ptr<DbTxState> &tx,
                 DbJob job);
Failure dbWorkFailure(DbConnection *connection, const std::exception_ptr &error);
void noteDbWrites(const std::shared_ptr<DbEngine> &engine, const std::shared_ptr<DbTxState> &tx,
                  const TableSet &tables);
std::shared_ptr<DbTxState> newDbTransaction(const std::shared_ptr<DbEngine> &engine,
                                            const std::shared_ptr<DbTxState> &parent);
QCoro::Task<Result<void>> beginDbTransaction(std::shared_ptr<DbEngine> engine,
                                             std::shared_ptr<DbTxState> tx);
QCoro::Task<Result<void>> endDbTransaction(std::shared_ptr<DbEngine> engine,
                                           std::shared_ptr<DbTxState> tx, bool commit);

template <typename R> QCoro::Task<Result<R>> readyDbResult(Result<R> result)
{
    co_return result;
}

/// The main-thread half of a live query: its statement, its tables and its delivery.
struct DbWatch;
using DbWatchDelivery = std::function<void(const Result<std::vector<SqlRow>> &rows)>;
std::shared_ptr<DbWatch> newDbWatch(const std::shared_ptr<DbEngine> &engine, std::string sql,
                                    SqlArgs args, TableSet tables, DbWatchDelivery deliver);
void startDbWatch(const std::shared_ptr<DbWatch> &watch, std::shared_ptr<void> keepAlive);
void stopDbWatch(const std::shared_ptr<DbWatch> &watch);

} // namespace detail

/// Where statements run: the database itself, or an open transaction. Every operation is posted
/// to the database thread and answered with a task; nothing blocks the main thread. Statements of
/// the database wait while a transaction is open; statements of the transaction run inside it.
/// A statement text is constant SQL: every value is a bound argument.
class DbExecutor
{
public:
    virtual ~DbExecutor() = default;

    /// Runs `work` with the connection on the database thread. `work` must only use what it
    /// captured by value. `writes` names the tables it changes: live queries on them re-run after
    /// it (after the end of the enclosing transaction).
    template <typename R>
    QCoro::Task<Result<R>> run(std::function<Result<R>(DbConnection &)> work, TableSet writes = {})
    {
        auto engine = m_engine;
        auto tx = m_tx;
        // The result waits in a slot of its own and is moved out of it: a future hands out copies
        // of its results, which for a page of rows is a copy of every value.
        auto slot = std::make_shared<std::optional<Result<R>>>();
        auto promise = std::make_shared<QPromise<void>>();
        QFuture<void> future = promise->future();
        promise->start();
        detail::submitDbJob(engine, tx,
                            [promise, slot, work = std::move(work)](DbConnection *connection,
                                                                    const Failure *failure) {
                                slot->emplace(runWork(work, connection, failure));
                                promise->finish();
                            });
        co_await future;
        Result<R> result = *slot
                               ? std::move(**slot)
                               : Result<R>(Failure::unknown("The database dropped the statement."));
        if (result.ok() || tx)
            detail::noteDbWrites(engine, tx, writes);
        co_return result;
    }

    /// A typed insert of a change record; checks it first (see validateIntegrity). The row id.
    QCoro::Task<Result<std::int64_t>> insert(const TableDescription &table, ColumnValues values,
                                             InsertMode mode = InsertMode::Insert);
    /// Insert, or on a conflict of `conflictColumns` update the record's other present columns.
    QCoro::Task<Result<void>> upsert(const TableDescription &table, ColumnValues values,
                                     std::vector<std::string_view> conflictColumns);
    /// Updates the present columns of the rows `where` selects; the number of changed rows.
    QCoro::Task<Result<std::int64_t>> update(const TableDescription &table, ColumnValues values,
                                             const std::string &where, SqlArgs whereArgs = {});
    QCoro::Task<Result<std::int64_t>> deleteWhere(const TableDescription &table,
                                                  const std::string &where, SqlArgs whereArgs = {});
    /// A raw statement; it notifies no live query (see markTablesUpdated).
    QCoro::Task<Result<void>> customStatement(std::string sql, SqlArgs args = {});
    QCoro::Task<Result<std::vector<SqlRow>>> customSelect(std::string sql, SqlArgs args = {});
    /// The rows of a query read into records by `read`; the first unreadable row fails the call.
    template <typename T>
    QCoro::Task<Result<std::vector<T>>> select(std::string sql, SqlArgs args,
                                               std::function<Result<T>(const SqlRow &)> read)
    {
        auto rows = co_await customSelect(std::move(sql), std::move(args));
        if (!rows)
            co_return rows.failure();
        co_return readRows(rows.value(), read);
    }
    /// The first row of a query read into a record, or none when the query finds nothing.
    template <typename T>
    QCoro::Task<Result<std::optional<T>>>
    selectOptional(std::string sql, SqlArgs args, std::function<Result<T>(const SqlRow &)> read)
    {
        auto rows = co_await select<T>(std::move(sql), std::move(args), std::move(read));
        if (!rows)
            co_return rows.failure();
        if (rows.value().empty())
            co_return std::optional<T>{};
        co_return std::optional<T>{rows.value().front()};
    }

    /// Runs the statements `build` collects, in one savepoint: written completely or not at all.
    QCoro::Task<Result<void>> batch(std::function<void(DbBatch &)> build);
    /// The same for statements collected beforehand, away from the write.
    QCoro::Task<Result<void>> batch(DbBatch collected);

    /// Runs `body` in a transaction: a savepoint inside an enclosing one. When the body fails
    /// (or throws), all it did is undone and its failure returned; an inner failure undoes only
    /// the inner work, and the outer body decides what to do with it. The body's statements go
    /// through the `DbTransaction` it is given; statements of the database issued meanwhile wait
    /// for the end of the transaction, so a body must not await them. The body (and what it
    /// captured) is kept until it has finished.
    template <typename T>
    QCoro::Task<Result<T>> transaction(std::function<QCoro::Task<Result<T>>(DbTransaction &)> body);

    /// Re-runs the live queries on these tables, for callers that changed them by raw statements.
    /// Inside a transaction they are announced at its end.
    void markTablesUpdated(const TableSet &tables);

    /// A transaction that has already ended: every statement and savepoint through it fails at
    /// once, on the calling thread, without reaching the database. For work done ahead of the
    /// transaction it belongs in, which must not touch the file yet.
    DbTransaction endedTransaction() const;

    template <typename T>
    static Result<std::vector<T>> readRows(const std::vector<SqlRow> &rows,
                                           const std::function<Result<T>(const SqlRow &)> &read)
    {
        std::vector<T> records;
        records.reserve(rows.size());
        for (const auto &row : rows) {
            auto record = read(row);
            if (!record)
                return record.failure();
            records.push_back(std::move(record).value());
        }
        return records;
    }

protected:
    DbExecutor(std::shared_ptr<detail::DbEngine> engine, std::shared_ptr<detail::DbTxState> tx)
        : m_engine(std::move(engine)), m_tx(std::move(tx))
    {}

    template <typename R>
    static Result<R> runWork(const std::function<Result<R>(DbConnection &)> &work,
                             DbConnection *connection, const Failure *failure)
    {
        if (!connection)
            return *failure;
        try {
            return work(*connection);
        } catch (...) {
            return detail::dbWorkFailure(connection, std::current_exception());
        }
    }

    std::shared_ptr<detail::DbEngine> m_engine;
    std::shared_ptr<detail::DbTxState> m_tx;
};

/// An open transaction (or savepoint), handed to a transaction's body. Valid until the body ends.
class DbTransaction : public DbExecutor
{
public:
    DbTransaction(std::shared_ptr<detail::DbEngine> engine, std::shared_ptr<detail::DbTxState> tx)
        : DbExecutor(std::move(engine), std::move(tx))
    {}
};

template <typename T>
QCoro::Task<Result<T>>
DbExecutor::transaction(std::function<QCoro::Task<Result<T>>(DbTransaction &)> body)
{
    auto engine = m_engine;
    auto state = detail::newDbTransaction(engine, m_tx);
    const Result<void> begun = co_await detail::beginDbTransaction(engine, state);
    if (!begun)
        co_return begun.failure();
    DbTransaction tx(engine, state);
    std::optional<Result<T>> outcome;
    try {
        outcome.emplace(co_await body(tx));
    } catch (...) {
        outcome.emplace(failureFromException(std::current_exception()));
    }
    const Result<void> ended = co_await detail::endDbTransaction(engine, state, outcome->ok());
    if (outcome->ok() && !ended)
        co_return ended.failure();
    co_return std::move(*outcome);
}

/// The local database: one SQLite file, one connection owned by the database thread, opened by
/// the first statement of any caller (concurrent first callers share that one open) and migrated
/// right after. A failed open fails the statements that were waiting for it with its failure; the
/// next statement opens again. Open failures are `FailureKind::DatabaseUnavailable` with a
/// `DatabaseUnavailableDetails` reason (a damaged file, one that takes no writes, a newer schema,
/// a lock held past the busy time-out), except a full disk, which stays what `isDiskFull` tells.
/// Lives on the main thread; destroying it finishes the queued statements and closes the file.
class ZavroDb : public DbExecutor
{
public:
    /// `migration` brings the file to its schema when it opens (the App's is
    /// `appSchemaMigration()`).
    ZavroDb(std::string filePath, SchemaMigration migration);
    ZavroDb(std::string filePath, ZavroDbOptions options);
    ~ZavroDb() override;
    ZavroDb(const ZavroDb &) = delete;
    ZavroDb &operator=(const ZavroDb &) = delete;

    /// Ends the database before the object goes, as its destructor does: the statements queued
    /// run (those of an open transaction only), a transaction left open is rolled back, and the
    /// file is closed, so no journal stays beside it. Every later statement fails with "The local
    /// database is closed."; a second call does nothing. For the App's end, which must not leave
    /// the file to whoever still holds the object.
    void close();

    /// A live query: emits the rows when first listened to and again after every write to one of
    /// `tables` through the typed operations (or marked by markTablesUpdated) commits. Errors
    /// arrive as a FailureException; the query keeps running. Re-runs while one is in flight
    /// collapse into one.
    template <typename T>
    Stream<std::vector<T>> watch(std::string sql, SqlArgs args, TableSet tables,
                                 std::function<Result<T>(const SqlRow &)> read)
    {
        using Core = detail::StreamCore<std::vector<T>>;
        auto core = std::make_shared<Core>();
        std::weak_ptr<Core> weakCore = core;
        auto deliver = [weakCore, read = std::move(read)](const Result<std::vector<SqlRow>> &rows) {
            const auto target = weakCore.lock();
            if (!target)
                return;
            if (!rows) {
                target->addError(std::make_exception_ptr(FailureException(rows.failure())));
                return;
            }
            auto records = readRows(rows.value(), read);
            if (!records)
                target->addError(std::make_exception_ptr(FailureException(records.failure())));
            else
                target->add(records.value());
        };
        auto state = detail::newDbWatch(m_engine, std::move(sql), std::move(args),
                                        std::move(tables), std::move(deliver));
        // While listened to, the query keeps its stream alive, so a listener needs no copy of it.
        core->onFirstListen = [state, weakCore] { detail::startDbWatch(state, weakCore.lock()); };
        core->onLastCancel = [state] { detail::stopDbWatch(state); };
        return Stream<std::vector<T>>(core);
    }

    /// The raw rows of a live query.
    Stream<std::vector<SqlRow>> watchRows(std::string sql, SqlArgs args, TableSet tables);

    /// Statements run for live queries so far (first runs and re-runs), for callers that check
    /// how often a query ran; a re-run is counted when it is sent to the database thread.
    std::int64_t liveQueryRuns() const;
    /// Jobs sent to the database thread so far for statements, batches and the begin and end of
    /// transactions (live queries not counted): each is one wait of the main thread.
    std::int64_t roundTrips() const;
};

/// The journal mode and synchronous level a connection runs under, in SQLite's words
/// ("delete", "wal", ...; "off", "normal", "full", "extra").
struct DbDurability
{
    std::string journalMode;
    std::string synchronous;

    /// "journal delete, synchronous full", for what a measurement prints beside its figures.
    std::string label() const;
    bool operator==(const DbDurability &) const = default;
};

/// What the connection of `db` runs under now (the first statement opens the file).
QCoro::Task<Result<DbDurability>> readDbDurability(DbExecutor &db);

} // namespace zavro
