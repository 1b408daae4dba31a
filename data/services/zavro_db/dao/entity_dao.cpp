#include "data/services/zavro_db/dao/entity_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/tables/account_tables.h"

#include <nlohmann/json.hpp>

namespace zavro {

const TableDescription &entityTableDescription()
{
    static const TypedTable typed(entityTable, "EntityTableCompanion");
    return typed.description();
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

namespace {

const auto dbEntityFields = [](auto &r, auto &v) {
    v.field("id", r.id).field("value", r.value).field("lastServerSyncAt", r.lastServerSyncAt);
};

} // namespace

ZAVRO_RECORD_JSON_FORMS(DbEntity, dbEntityFields)

} // namespace zavro
