#include "data/services/zavro_db/dao/virtual_entity_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/visibility_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace zavro {

const TableDescription &virtualEntityTableDescription()
{
    static const TypedTable typed(virtualEntityTable, "VirtualEntityTableCompanion");
    return typed.description();
}

Result<DbVirtualEntity> DbVirtualEntity::fromRow(const SqlRow &row)
{
    auto id = readColumn<std::string>(row, "id", readSqlText);
    auto kind = readColumn<std::string>(row, "kind", readSqlText);
    auto displayName = readColumn<std::string>(row, "display_name", readSqlText);
    auto createdAt = readColumn<DbDateTime>(row, "created_at", readSqlDateTime);
    for (const Failure *failure : {id ? nullptr : &id.failure(), kind ? nullptr : &kind.failure(),
                                   displayName ? nullptr : &displayName.failure(),
                                   createdAt ? nullptr : &createdAt.failure()}) {
        if (failure)
            return *failure;
    }
    return DbVirtualEntity{*id, *kind, *displayName, *createdAt};
}

std::string DbVirtualEntity::toString() const
{
    return RecordText("DbVirtualEntity")
        .field("id", id)
        .field("kind", kind)
        .field("displayName", displayName)
        .field("createdAt", createdAt)
        .text();
}

Result<ColumnValues> VirtualEntityTableCompanion::toColumns() const
{
    ColumnValues columns;
    for (auto put : {putColumn(columns, "id", id), putColumn(columns, "kind", kind),
                     putColumn(columns, "display_name", displayName),
                     putColumn(columns, "created_at", createdAt)}) {
        if (!put)
            return put.failure();
    }
    return columns;
}

VirtualEntityDao::VirtualEntityDao(DbExecutor &db) : m_db(db) {}

QCoro::Task<Result<void>> VirtualEntityDao::ensure()
{
    VirtualEntityTableCompanion record;
    record.id = std::string(inboxEntityId);
    record.kind = std::string(inboxEntityKind);
    record.displayName = std::string(inboxEntityDisplayName);
    record.createdAt = DbDateTime::utc(
        std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now()));
    auto columns = record.toColumns();
    if (!columns)
        co_return columns.failure();
    auto inserted = co_await m_db.insert(virtualEntityTableDescription(), columns.value(),
                                         InsertMode::InsertOrIgnore);
    if (!inserted)
        co_return inserted.failure();
    co_return Result<void>();
}

namespace {

const auto dbVirtualEntityFields = [](auto &r, auto &v) {
    v.field("id", r.id)
        .field("kind", r.kind)
        .field("displayName", r.displayName)
        .field("createdAt", r.createdAt);
};

} // namespace

ZAVRO_RECORD_JSON_FORMS(DbVirtualEntity, dbVirtualEntityFields)

} // namespace zavro
