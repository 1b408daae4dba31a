#include "data/services/zavro_db/dao/virtual_entity_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/visibility_tables.h"
#include "data/services/zavro_db/zavro_db.h"

namespace zavro {

namespace {

const TypedTable &table()
{
    static const TypedTable typed(virtualEntityTable, "VirtualEntityTableCompanion");
    return typed;
}

} // namespace

const TableDescription &virtualEntityDescription()
{
    return table().description();
}

Result<DbVirtualEntity> DbVirtualEntity::fromRow(const SqlRow &row)
{
    DbVirtualEntity r;
    return RowReader(row)
        .text(r.id, "id")
        .text(r.kind, "kind")
        .text(r.displayName, "display_name")
        .dateTime(r.createdAt, "created_at")
        .finish(r);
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
    return ColumnWriter()
        .put("id", id)
        .put("kind", kind)
        .put("display_name", displayName)
        .put("created_at", createdAt)
        .put("rowid", rowid)
        .finish();
}

QCoro::Task<Result<void>> VirtualEntityDao::ensure()
{
    VirtualEntityTableCompanion record;
    record.id = std::string("entity_inbox_local");
    record.kind = std::string("inbox");
    record.displayName = std::string("Geteilt mit mir");
    record.createdAt = dbUtcNow();
    auto columns = record.toColumns();
    if (!columns)
        co_return columns.failure();
    const auto inserted = co_await m_db.insert(table().description(), std::move(columns).value(),
                                               InsertMode::InsertOrIgnore);
    if (!inserted)
        co_return inserted.failure();
    co_return Result<void>{};
}

} // namespace zavro
