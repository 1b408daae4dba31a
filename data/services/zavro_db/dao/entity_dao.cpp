#include "data/services/zavro_db/dao/entity_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/tables/account_tables.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const TypedTable &table()
{
    static const TypedTable typed(entityTable, "EntityTableCompanion");
    return typed;
}

} // namespace

const TableDescription &entityTableDescription()
{
    return table().description();
}

namespace {

const auto dbEntityFields = [](auto &r, auto &v) {
    v.field("id", r.id).field("value", r.value).field("lastServerSyncAt", r.lastServerSyncAt);
};

} // namespace

ZAVRO_RECORD_JSON_FORMS(DbEntity, dbEntityFields)

Result<DbEntity> DbEntity::fromRow(const SqlRow &row)
{
    return readRecordRow<DbEntity>(row, dbEntityFields);
}

Result<ColumnValues> EntityTableCompanion::toColumns() const
{
    return table().columnsOf(*this, dbEntityFields);
}

} // namespace zavro
