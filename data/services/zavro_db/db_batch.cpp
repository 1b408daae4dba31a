/*
 * Collects SQL statements with their arguments and the names of the tables they write, then runs
 * them in the order added, inside one savepoint. Inserts, upserts and updates are checked as they
 * are added. The first failed check is kept, turns later additions into no-ops, and is what
 * execute returns without touching the connection.
 */
#include "data/services/zavro_db/db_batch.h"

#include "data/services/zavro_db/db_connection.h"

#include <SQLiteCpp/Exception.h>

#include <algorithm>
#include <utility>

namespace zavro {

void DbBatch::add(std::shared_ptr<const std::string> sql, ColumnValues values, SqlArgs args,
                  std::string_view table)
{
    m_statements.push_back({std::move(sql), std::move(values), std::move(args)});
    // Looked up first: most statements of a batch write a table it already names.
    if (!table.empty() && m_writes.find(table) == m_writes.end())
        m_writes.emplace(table);
}

// Remembers the last shape only. Rows with columns (id, name), (id, name), (name, id) build a text
// for the first and the third, since order counts. Columns are kept as views, so the text of their
// names must outlive the call.
std::shared_ptr<const std::string> DbBatch::shapedSql(const TableDescription &table,
                                                      const ColumnValues &values, int kind,
                                                      const std::function<std::string()> &build)
{
    auto &shape = m_lastShape;
    // The four-iterator form of std::equal also compares lengths, so a row with only the first
    // columns of the last shape does not match.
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

void DbBatch::insert(const TableDescription &table, ColumnValues values, InsertMode mode)
{
    if (m_failure)
        return;
    if (auto valid = validateIntegrity(table, values, WriteKind::Insert); !valid) {
        m_failure = valid.failure();
        return;
    }
    // The builder runs inside this call, while `values` is still intact; it is moved from only
    // afterwards.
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
    // The text also depends on the conflict columns, which the remembered shape does not cover, so
    // it is built for each call.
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
    // An empty `where` deletes every row of the table.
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

void DbBatch::runStatements(DbConnection &c, const std::vector<Statement> &statements)
{
    // Stays outside the try: if it throws, no level was opened, and a rollback would undo the
    // caller's level instead.
    c.beginSavepoint();
    try {
        // Rows of one shape share their text, so the statement is looked up once per run.
        const std::string *lastSql = nullptr;
        sqlite3_stmt *prepared = nullptr;
        for (const auto &statement : statements) {
            // Compares addresses, not texts: A, A, B, A calls prepare three times. Only the latest
            // handle is kept, because prepare may finalize the older ones when its cache is full.
            if (statement.sql.get() != lastSql) {
                prepared = c.prepare(*statement.sql);
                lastSql = statement.sql.get();
            }
            const auto changed = c.executePrepared(prepared, statement.values, statement.args);
            // Zero rows fail as well as two, and the throw undoes the statements before this one
            // too.
            if (statement.changesOneRow && changed != 1)
                throw SQLite::Exception("a statement that must change one row changed " +
                                        std::to_string(changed));
        }
        // Inside the try because a failed commit leaves the depth unchanged, so the rollback below
        // still meets its own level.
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
    // An empty batch opens no savepoint and so takes no write lock.
    if (!m_statements.empty())
        runStatements(connection, m_statements);
    // Names the tables written to by statement, even where an update or delete matched no row.
    return m_writes;
}

} // namespace zavro
