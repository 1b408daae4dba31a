#include "data/services/zavro_db/db_connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <stdexcept>

namespace zavro {

namespace {

// Enough for the statements of every access object; a caller that builds many shapes (IN lists
// of varying length) cannot grow the cache without bound.
constexpr std::size_t statementCacheLimit = 128;

// Resets a statement however the step ends, so a cached one never stays busy.
struct ResetGuard
{
    sqlite3_stmt *statement;
    ~ResetGuard()
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

} // namespace

DbConnection::DbConnection(std::unique_ptr<SQLite::Database> database)
    : m_database(std::move(database))
{
    // A commit that then fails still counts: a reader compares counts for equality, so an extra
    // one only costs it a fresh read.
    sqlite3_commit_hook(
        m_database->getHandle(),
        [](void *counter) {
            ++*static_cast<std::int64_t *>(counter);
            return 0;
        },
        &m_commits);
}

DbConnection::~DbConnection()
{
    for (auto &[sql, statement] : m_statements)
        sqlite3_finalize(statement);
}

sqlite3_stmt *DbConnection::prepare(const std::string &sql)
{
    if (const auto it = m_statements.find(sql); it != m_statements.end())
        return it->second;
    sqlite3 *handle = m_database->getHandle();
    sqlite3_stmt *statement = nullptr;
    const int rc =
        sqlite3_prepare_v2(handle, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(handle, rc);
    if (m_statements.size() >= statementCacheLimit) {
        for (auto &[cachedSql, cached] : m_statements)
            sqlite3_finalize(cached);
        m_statements.clear();
    }
    m_statements.emplace(sql, statement);
    return statement;
}

void DbConnection::checkArgumentCount(sqlite3_stmt *statement, std::size_t count)
{
    const int expected = sqlite3_bind_parameter_count(statement);
    if (static_cast<int>(count) != expected)
        throw SQLite::Exception("the statement binds " + std::to_string(expected) + " arguments, " +
                                std::to_string(count) + " given");
}

void DbConnection::bind(sqlite3_stmt *statement, int index, const SqlValue &value)
{
    int rc = SQLITE_OK;
    if (const auto *number = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(statement, index, *number);
    else if (const auto *real = std::get_if<double>(&value))
        rc = sqlite3_bind_double(statement, index, *real);
    else if (const auto *text = std::get_if<std::string>(&value))
        // The arguments outlive the step, so SQLite need not copy the text.
        rc = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_STATIC,
                                 SQLITE_UTF8);
    else if (const auto *blob = std::get_if<SqlBlob>(&value))
        rc = sqlite3_bind_blob64(statement, index, blob->data(), blob->size(), SQLITE_STATIC);
    else
        rc = sqlite3_bind_null(statement, index);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(m_database->getHandle(), rc);
}

std::int64_t DbConnection::executePrepared(sqlite3_stmt *statement, const ColumnValues &values,
                                           const SqlArgs &args)
{
    sqlite3 *handle = m_database->getHandle();
    ResetGuard guard{statement};
    checkArgumentCount(statement, values.size() + args.size());
    int index = 1;
    for (const auto &value : values)
        bind(statement, index++, value.value);
    for (const auto &arg : args)
        bind(statement, index++, arg);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw SQLite::Exception(handle, rc);
    return sqlite3_changes64(handle);
}

std::int64_t DbConnection::execute(const std::string &sql, const SqlArgs &args)
{
    return executePrepared(prepare(sql), {}, args);
}

std::vector<SqlRow> DbConnection::select(const std::string &sql, const SqlArgs &args)
{
    sqlite3 *handle = m_database->getHandle();
    sqlite3_stmt *statement = prepare(sql);
    ResetGuard guard{statement};
    checkArgumentCount(statement, args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
        bind(statement, static_cast<int>(i) + 1, args[i]);
    const int count = sqlite3_column_count(statement);
    auto names = std::make_shared<std::vector<std::string>>();
    for (int i = 0; i < count; ++i)
        names->emplace_back(sqlite3_column_name(statement, i));
    std::shared_ptr<const std::vector<std::string>> sharedNames = names;
    std::vector<SqlRow> rows;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        std::vector<SqlValue> values;
        values.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                values.emplace_back(std::int64_t{sqlite3_column_int64(statement, i)});
                break;
            case SQLITE_FLOAT: values.emplace_back(sqlite3_column_double(statement, i)); break;
            case SQLITE_TEXT: {
                const auto *text =
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                values.emplace_back(std::string(
                    text, static_cast<std::size_t>(sqlite3_column_bytes(statement, i))));
                break;
            }
            case SQLITE_BLOB: {
                const auto *data =
                    static_cast<const std::uint8_t *>(sqlite3_column_blob(statement, i));
                values.emplace_back(SqlBlob(data, data + sqlite3_column_bytes(statement, i)));
                break;
            }
            default: values.emplace_back(SqlNull{});
            }
        }
        rows.emplace_back(sharedNames, std::move(values));
    }
    if (rc != SQLITE_DONE)
        throw SQLite::Exception(handle, rc);
    return rows;
}

std::int64_t DbConnection::lastInsertRowId() const
{
    return m_database->getLastInsertRowid();
}

DbWriteStamp DbConnection::writeStamp()
{
    const auto rows = select("PRAGMA data_version");
    const auto *version = rows.empty() || rows[0].values().empty()
                              ? nullptr
                              : std::get_if<std::int64_t>(&rows[0].values()[0]);
    if (!version)
        throw std::runtime_error("PRAGMA data_version gave no number");
    return DbWriteStamp{m_commits, *version};
}

int DbConnection::systemErrno() const
{
    return sqlite3_system_errno(m_database->getHandle());
}

void DbConnection::beginSavepoint()
{
    // The outermost level takes the write lock at once, through the busy handler: a deferred
    // transaction that has read and then writes upgrades its lock without waiting (SQLite
    // answers "database is locked" at once to avoid a deadlock), so a second process on the file
    // made such writes fail. Inner levels, and a level inside a transaction begun by hand, are
    // savepoints.
    if (m_depth == 0 && sqlite3_get_autocommit(m_database->getHandle())) {
        execute("BEGIN IMMEDIATE");
        m_outerTransaction = true;
    } else {
        execute("SAVEPOINT zavro_sp_" + std::to_string(m_depth + 1));
        if (m_depth == 0)
            m_outerTransaction = false;
    }
    ++m_depth;
}

void DbConnection::releaseSavepoint()
{
    if (m_depth == 1 && m_outerTransaction)
        execute("COMMIT");
    else
        execute("RELEASE zavro_sp_" + std::to_string(m_depth));
    --m_depth;
}

void DbConnection::rollbackSavepoint()
{
    const auto name = "zavro_sp_" + std::to_string(m_depth);
    const bool outer = m_depth == 1 && m_outerTransaction;
    --m_depth;
    // After an error that made SQLite roll back the whole transaction (a full disk, an I/O
    // error) the savepoint is gone; there is nothing left to undo.
    if (sqlite3_get_autocommit(m_database->getHandle()))
        return;
    if (outer) {
        execute("ROLLBACK");
        return;
    }
    execute("ROLLBACK TO " + name);
    execute("RELEASE " + name);
}

bool hasTable(SQLite::Database &db, const char *name)
{
    SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type='table' AND name=?");
    query.bind(1, name);
    return query.executeStep();
}

} // namespace zavro
