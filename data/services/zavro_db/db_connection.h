#pragma once

#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/sql_value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;
namespace SQLite {
class Database;
}

namespace zavro {

/// How far the file has been written, as one connection sees it: rows read at one stamp still
/// hold at a later one when both read the same, apart from the one commit the reader expects.
struct DbWriteStamp
{
    /// Write transactions this connection has committed (or begun to commit).
    std::int64_t commits = 0;
    /// SQLite's data version: it moves when another connection commits to the file.
    std::int64_t dataVersion = 0;
    bool operator==(const DbWriteStamp &) const = default;
};

/// The open connection as the database thread uses it: statements with bound arguments through a
/// cache of prepared statements, and nested savepoints. Database thread only; every call throws
/// SQLite::Exception on an engine error, which the database thread turns into a `Failure`.
class DbConnection
{
public:
    explicit DbConnection(std::unique_ptr<SQLite::Database> database);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    SQLite::Database &database() { return *m_database; }

    /// Runs one statement to its end and returns the number of rows it changed.
    std::int64_t execute(const std::string &sql, const SqlArgs &args = {});
    /// Runs a query and returns its rows.
    std::vector<SqlRow> select(const std::string &sql, const SqlArgs &args = {});
    /// The cached prepared statement of `sql`, for callers that run one shape many times.
    sqlite3_stmt *prepare(const std::string &sql);
    /// Runs a prepared statement with the change record's values and then `args` bound in order.
    std::int64_t executePrepared(sqlite3_stmt *statement, const ColumnValues &values,
                                 const SqlArgs &args);
    std::int64_t lastInsertRowId() const;
    /// The system error (errno) of the last failed call, for telling a full disk apart.
    int systemErrno() const;

    /// Nesting: the first level opens a transaction that holds the write lock from its start
    /// (waiting for another connection's through the busy handler); inner levels are savepoints
    /// that undo only their own work.
    void beginSavepoint();
    void releaseSavepoint();
    /// Undoes the innermost savepoint's work and ends it.
    void rollbackSavepoint();
    int savepointDepth() const { return m_depth; }

    /// Where the file stands now (see `DbWriteStamp`).
    DbWriteStamp writeStamp();

private:
    void bind(sqlite3_stmt *statement, int index, const SqlValue &value);
    void checkArgumentCount(sqlite3_stmt *statement, std::size_t count);

    std::unique_ptr<SQLite::Database> m_database;
    std::unordered_map<std::string, sqlite3_stmt *> m_statements;
    int m_depth = 0;
    /// The outermost level is a transaction of its own (not a savepoint inside one begun by
    /// hand).
    bool m_outerTransaction = false;
    /// Counted by the commit hook, which SQLite calls for every transaction that wrote.
    std::int64_t m_commits = 0;
};

/// Whether `db` holds a table named `name` (not a view or an index).
bool hasTable(SQLite::Database &db, const char *name);

} // namespace zavro
