#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/sql_value.h"
#include "data/services/zavro_db/table_description.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

class DbConnection;

/// Table names, as the live queries and the write notifications name them.
using TableSet = std::set<std::string, std::less<>>;

/// The statements of one batch, collected on the main thread and run on the database thread in
/// one go, inside a savepoint of their own: all of them are written or none.
class DbBatch
{
public:
    void insert(const TableDescription &table, ColumnValues values,
                InsertMode mode = InsertMode::Insert);
    void upsert(const TableDescription &table, ColumnValues values,
                const std::vector<std::string_view> &conflictColumns);
    /// `where` is constant SQL with `?` marks for `whereArgs`; values are never spliced into it.
    void update(const TableDescription &table, ColumnValues values, const std::string &where,
                SqlArgs whereArgs = {});
    void deleteWhere(const TableDescription &table, const std::string &where,
                     SqlArgs whereArgs = {});
    /// A raw statement: it notifies no live query.
    void customStatement(std::string sql, SqlArgs args = {});
    /// The same with a text shared by many statements of the batch: consecutive ones then run
    /// one prepared statement, looked up once.
    void customStatement(std::shared_ptr<const std::string> sql, SqlArgs args);
    /// The same for a statement that must change exactly one row (an update of a row the caller
    /// knows to be there): the batch fails, and writes nothing, when it changes another count.
    void customStatementChangingOneRow(std::shared_ptr<const std::string> sql, SqlArgs args);

    /// Runs the statements at once on `connection`, inside a savepoint of their own, for work
    /// that already runs on the database thread; the tables they wrote, for the caller to note.
    /// Throws as the connection does.
    Result<TableSet> execute(DbConnection &connection);

    struct Statement
    {
        std::shared_ptr<const std::string> sql;
        /// Bound first, then `args`.
        ColumnValues values;
        SqlArgs args;
        bool changesOneRow = false;
    };

private:
    friend class DbExecutor;
    static void runStatements(DbConnection &connection, const std::vector<Statement> &statements);
    void add(std::shared_ptr<const std::string> sql, ColumnValues values, SqlArgs args,
             std::string_view table);
    std::shared_ptr<const std::string> shapedSql(const TableDescription &table,
                                                 const ColumnValues &values, int shape,
                                                 const std::function<std::string()> &build);

    std::vector<Statement> m_statements;
    TableSet m_writes;
    std::optional<Failure> m_failure;
    // Rows of one shape share their statement text, so a batch of inserts builds it once.
    struct Shape
    {
        const void *table = nullptr;
        int kind = 0;
        std::vector<std::string_view> columns;
        std::shared_ptr<const std::string> sql;
    };
    Shape m_lastShape;
};

} // namespace zavro
