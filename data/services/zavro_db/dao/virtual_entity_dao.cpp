/*
 * Seeds the fixed inbox row and converts between table rows, row records and change records. One
 * generic field list serves row reading, the text and JSON forms and the insert columns, so they
 * agree on names and order. The insert path fills a change record, turns it into column values
 * through the shared typed table and stops at the first failure.
 */
#include "data/services/zavro_db/dao/virtual_entity_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/visibility_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace zavro {

namespace {

const TypedTable &virtualEntityDaoTable()
{
    // Built on the first call and kept until exit, so the description reference handed out stays
    // valid.
    static const TypedTable typed(virtualEntityTable, "VirtualEntityTableCompanion");
    return typed;
}

} // namespace

const TableDescription &virtualEntityTableDescription()
{
    return virtualEntityDaoTable().description();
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

// Generic in both parameters: `r` is a row record or a change record, `v` a reader or a column
// collector.
const auto dbVirtualEntityFields = [](auto &r, auto &v) {
    v.field("id", r.id)
        .field("kind", r.kind)
        .field("displayName", r.displayName)
        .field("createdAt", r.createdAt);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbVirtualEntity, dbVirtualEntityFields)

Result<ColumnValues> VirtualEntityTableCompanion::toColumns() const
{
    return virtualEntityDaoTable().columnsOf(*this, dbVirtualEntityFields);
}

} // namespace zavro
