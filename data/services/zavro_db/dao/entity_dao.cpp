#include "data/services/zavro_db/dao/entity_dao.h"

#include <array>

namespace zavro {

namespace {

constexpr std::array entityColumns = {
    ColumnDescription{.name = "id", .required = true},
    ColumnDescription{.name = "value", .required = true},
    ColumnDescription{.name = "last_server_sync_at", .required = true},
};

} // namespace

const TableDescription &entityTableDescription()
{
    static const TableDescription table{"entity_table", "EntityTableCompanion", entityColumns};
    return table;
}

Result<DbEntity> DbEntity::fromRow(const SqlRow &row)
{
    auto id = readColumn<std::string>(row, "id", readSqlText);
    auto value = readColumn<std::string>(row, "value", readSqlText);
    auto syncedAt = readColumn<DbDateTime>(row, "last_server_sync_at", readSqlDateTime);
    for (const Failure *failure : {id ? nullptr : &id.failure(), value ? nullptr : &value.failure(),
                                   syncedAt ? nullptr : &syncedAt.failure()}) {
        if (failure)
            return *failure;
    }
    return DbEntity{*id, *value, *syncedAt};
}

Result<ColumnValues> EntityTableCompanion::toColumns() const
{
    ColumnValues columns;
    for (auto put : {putColumn(columns, "id", id), putColumn(columns, "value", value),
                     putColumn(columns, "last_server_sync_at", lastServerSyncAt)}) {
        if (!put)
            return put.failure();
    }
    return columns;
}

} // namespace zavro
