/*
 * Turns the declared document and sync tables into the descriptions that typed writes and deletes
 * take. Each accessor holds its own function-local static, built once on first use; C++ makes that
 * initialisation thread-safe. The references point into those statics, so callers may keep them
 * but never own them.
 */
#include "data/services/zavro_db/dao/crdt_tables.h"

#include "data/services/zavro_db/tables/document_tables.h"
#include "data/services/zavro_db/tables/sync_tables.h"

#include <string_view>
#include <vector>

namespace zavro {

namespace {

/// The typed layer's view of a declared table.
class DescribedTable
{
public:
    // Copies name, nullability and secrecy from each declared column and works out whether the
    // column is required. The columns are collected first, because the description is made from
    // the finished list.
    DescribedTable(const TableDefinition &definition, std::string_view companionName)
    {
        for (const auto &column : definition.columns)
            m_columns.push_back(ColumnDescription{.name = column.name,
                                                  .nullable = column.nullable,
                                                  .required = isRequired(column),
                                                  .secret = column.secret});
        m_table = TableDescription{definition.name, companionName, m_columns};
    }
    const TableDescription &table() const { return m_table; }

private:
    // Filled once in the constructor and not changed afterwards; the description next to it is
    // built from this list.
    std::vector<ColumnDescription> m_columns;
    TableDescription m_table;
};

} // namespace

const TableDescription &CrdtTables::document()
{
    static const DescribedTable table(documentTable, "DocumentTableCompanion");
    return table.table();
}
const TableDescription &CrdtTables::documentTag()
{
    static const DescribedTable table(documentTagTable, "DocumentTagTableCompanion");
    return table.table();
}
const TableDescription &CrdtTables::documentPlayer()
{
    static const DescribedTable table(documentPlayerTable, "DocumentPlayerTableCompanion");
    return table.table();
}
const TableDescription &CrdtTables::changeLog()
{
    static const DescribedTable table(changeLogTable, "ChangeLogTableCompanion");
    return table.table();
}
const TableDescription &CrdtTables::syncPeer()
{
    static const DescribedTable table(syncPeerTable, "SyncPeerTableCompanion");
    return table.table();
}
const TableDescription &CrdtTables::syncHole()
{
    static const DescribedTable table(syncHoleTable, "SyncHoleTableCompanion");
    return table.table();
}
// The clock state has a description like the others, but the eraser's wipe does not list it.
const TableDescription &CrdtTables::hlcState()
{
    static const DescribedTable table(hlcStateTable, "HlcStateTableCompanion");
    return table.table();
}

} // namespace zavro
