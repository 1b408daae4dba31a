/*
 * Runs the main-thread side of the database: typed operations become SQL and bound arguments,
 * travel to the database thread as jobs, and come back as results. A successful write outside a
 * transaction then re-runs the live queries that read its tables; inside one, the table names
 * gather in the transaction's state until its outermost level ends. The engine is the shared hub,
 * holding the job queue, the list of active watches, the transaction ids and the counters. A
 * transaction's begin must succeed before its statements are sent, and its end comes last.
 */
#include "data/services/zavro_db/zavro_db.h"

#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/db_engine.h"
#include "data/services/zavro_db/db_failure.h"

#include <algorithm>
#include <array>

namespace zavro {

namespace detail {

namespace {

void rerunWatch(const std::shared_ptr<DbWatch> &watch);

// A watch re-runs when it shares at least one table with the write: one that reads {a, b} re-runs
// for a write to {b, c}, but not for {c}.
void notifyTables(DbEngine &engine, const TableSet &tables)
{
    if (tables.empty())
        return;
    // The loop walks a copy, so a watch that starts or stops meanwhile can change the engine's
    // list without invalidating the iteration. `active` is still checked at each step, which skips
    // a watch stopped since the copy was made.
    const auto watches = engine.watches;
    for (const auto &watch : watches) {
        const bool reads = std::any_of(watch->tables.begin(), watch->tables.end(),
                                       [&](const std::string &t) { return tables.contains(t); });
        if (watch->active && reads)
            rerunWatch(watch);
    }
}

// Keeps at most one query of a watch in flight. A request that arrives during a run only sets
// `dirty`, and the run's continuation starts one more: three writes during one run lead to two
// runs in all, not four.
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
    // Cleared before the query is sent, so a write noted from here on asks for another run, as the
    // rows on their way may not contain it.
    watch->dirty = false;
    ++engine->liveQueryRuns;
    auto promise = std::make_shared<QPromise<Result<std::vector<SqlRow>>>>();
    auto future = promise->future();
    promise->start();
    // The continuation goes on before the job is queued: attached to a future that the database
    // thread finishes at that very moment, Qt can run it twice, the second time with a promise
    // already moved away, which crashes on the main thread.
    future.then(&engine->context, [watch](const Result<std::vector<SqlRow>> &rows) {
        // Reset even when the watch has stopped and the rows are dropped. Left set, a later start
        // would only mark the watch dirty and never send its query.
        watch->running = false;
        if (!watch->active)
            return;
        watch->deliver(rows);
        // `active` is tested a second time because the delivery may have made the last listener
        // cancel.
        if (watch->dirty && watch->active)
            rerunWatch(watch);
    });
    // Tag 0 puts the query outside any transaction, like a statement of the database itself. The
    // job takes copies of the SQL and arguments, so the database thread never touches the watch,
    // and the watch keeps its own for the next run.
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
                        // Reached on every path, since exceptions were turned into failures above.
                        // A promise that never finished would leave `running` set and the live
                        // query silent.
                        promise->finish();
                    }});
}

} // namespace

// Calls `job` later with a connection, or with a null connection and the failure that explains it.
// With an ended transaction the call happens right here, before this function returns, and is not
// counted as a round trip.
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

// Combines the exception with the connection's system error number, or with 0 when there is no
// connection to ask.
Failure dbWorkFailure(DbConnection *connection, const std::exception_ptr &error)
{
    return databaseFailure(error, connection ? connection->systemErrno() : 0);
}

// Inside a transaction the names join a set, so a table written ten times is announced once, at
// the end.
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
    // A savepoint shares the id of its outermost transaction: inside transaction 7 every nested
    // level is also 7, so the engine takes their statements as part of the one that is open. Only
    // an outermost transaction uses up a new id.
    state->id = parent ? parent->id : engine->nextTransactionId++;
    return state;
}

namespace {

// Sends a begin or end job. The caller has already set `tag`, `begins` or `ends`; this adds the
// work and turns its outcome, thrown or not, into the future's result. It bypasses submitDbJob and
// so its check for an ended transaction.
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
    // Checked here because submitControl does not look at the transaction's state.
    if (tx->parent && tx->parent->ended)
        co_return Failure::unknown("The transaction has already ended.");
    DbEngine::Job job;
    // A nested begin is an ordinary statement of the open transaction; only the outermost one
    // announces a new id to the engine.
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
    // Ending a savepoint must not end the transaction around it, which still has statements to
    // send under the same id.
    job.ends = !tx->parent;
    auto ending = submitControl(engine, std::move(job), [commit](DbConnection &c) {
        if (commit) {
            try {
                // In SQLite, releasing the outermost savepoint is the commit; releasing an inner
                // one only merges its changes into the enclosing level.
                c.releaseSavepoint();
                return;
            } catch (...) {
                // A commit that fails (a full disk) leaves the savepoint open: undo it too.
                c.rollbackSavepoint();
                // Passed on so that the caller learns the commit failed although the undo worked.
                // If the rollback itself throws, that exception is reported instead.
                throw;
            }
        }
        c.rollbackSavepoint();
    });
    auto result = co_await ending;
    // Set whether or not the ending succeeded, so a later statement through this transaction fails
    // at once instead of being sent under a finished id.
    tx->ended = true;
    // The writes are announced when the transaction ends, committed or rolled back; those of a
    // savepoint belong to its enclosing transaction.
    if (tx->parent)
        tx->parent->writes.insert(tx->writes.begin(), tx->writes.end());
    else if (!engine->isClosed())
        notifyTables(*engine, tx->writes);
    co_return result;
}

// Only fills in the watch; it is neither listed with the engine nor run until startDbWatch.
std::shared_ptr<DbWatch> newDbWatch(const std::shared_ptr<DbEngine> &engine, std::string sql,
                                    SqlArgs args, TableSet tables, DbWatchDelivery deliver)
{
    auto watch = std::make_shared<DbWatch>();
    // Held weakly: the engine's list owns its watches, and a strong pointer back would keep both
    // alive forever.
    watch->engine = engine;
    watch->sql = std::move(sql);
    watch->args = std::move(args);
    watch->tables = std::move(tables);
    watch->deliver = std::move(deliver);
    return watch;
}

// Expects a watch that is not active, or it would be listed twice. On a closed engine it returns
// without activating anything, and no rows or error are delivered.
void startDbWatch(const std::shared_ptr<DbWatch> &watch, std::shared_ptr<void> keepAlive)
{
    const auto engine = watch->engine.lock();
    if (!engine || engine->isClosed())
        return;
    watch->keepAlive = std::move(keepAlive);
    watch->active = true;
    // Listed before the first query is sent, so a write noted while that query is in flight finds
    // the watch and marks it dirty.
    engine->watches.push_back(watch);
    rerunWatch(watch);
}

// Does not cancel a query already in flight; its rows are dropped on arrival because `active` is
// false.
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

namespace {

// Moves the values out, column values first and `extra` after them, which must match the
// placeholders' order: two columns and one condition bind as 1, 2 and 3. `values` must not be read
// for its contents afterwards.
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

QCoro::Task<Result<std::int64_t>> DbExecutor::insert(const TableDescription &table,
                                                     ColumnValues values, InsertMode mode)
{
    // Checked on the calling thread, so an invalid record fails without a round trip.
    if (auto valid = validateIntegrity(table, values, WriteKind::Insert); !valid)
        return detail::readyDbResult<std::int64_t>(valid.failure());
    // The SQL and table name are built before this returns, so `table` need not outlive the call.
    return run<std::int64_t>(
        [sql = insertSql(table, values, mode), args = argsOf(values)](DbConnection &c) {
            // The row id is read in the same job as the insert; in a job of its own, another
            // insert could run in between and change it.
            c.execute(sql, args);
            return Result<std::int64_t>(c.lastInsertRowId());
        },
        {std::string(table.name)});
}

QCoro::Task<Result<void>> DbExecutor::upsert(const TableDescription &table, ColumnValues values,
                                             std::vector<std::string_view> conflictColumns)
{
    // Checked as an insert, because the row may not exist yet and the record must then be able to
    // stand alone.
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
    // With no column to set there is no valid UPDATE to build: the answer is 0 changed rows,
    // without a round trip or a re-run of live queries.
    if (values.empty())
        return detail::readyDbResult<std::int64_t>(std::int64_t{0});
    return run<std::int64_t>(
        [sql = updateSql(table, values, where), args = takeArgs(values, std::move(whereArgs))](
            DbConnection &c) { return Result<std::int64_t>(c.execute(sql, args)); },
        {std::string(table.name)});
}

// An empty `where` deletes every row of the table. Otherwise the condition goes into the statement
// as written, so its values belong in `whereArgs`: `id = ?` with one argument.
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

QCoro::Task<Result<void>> DbExecutor::batch(std::function<void(DbBatch &)> build)
{
    // `build` runs on the calling thread and only collects; nothing is sent until it returns.
    DbBatch collected;
    build(collected);
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    auto sent = batch(std::move(collected));
    co_return co_await std::move(sent);
}

QCoro::Task<Result<void>> DbExecutor::batch(DbBatch collected)
{
    // A failure recorded while collecting rejects the whole batch before any of its statements
    // runs.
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
        // The exchange above leaves `statements` null, so this work can run only once.
        DbBatch::runStatements(c, *held);
        return Result<void>();
    };
    auto written = co_await run<void>(std::move(work), std::move(collected.m_writes));
    co_return written;
}

// The state is never begun with the engine. Its `ended` flag alone makes submitDbJob refuse
// statements and beginDbTransaction refuse savepoints.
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
    // Needed because the engine is shared: a task still waiting or a transaction may hold it past
    // this object, so letting go of the pointer alone might not close the file.
    close();
}

void ZavroDb::close()
{
    // Set before the engine closes, so anything that reads the flag during the close already finds
    // it true.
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
    // This reader cannot fail, so errors on the stream come from the query itself.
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
        // The position is SQLite's number for the level: 2 gives "full". A number outside 0 to 3
        // is reported as its digits, so 7 would give "7".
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
