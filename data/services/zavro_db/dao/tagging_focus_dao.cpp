/*
 * Stores the tagging focus of an entity as one row per category in `tagging_focus_v1`. Writers
 * replace or clear an entity's whole set, and watchForEntity streams the rows of that entity.
 */
#include "data/services/zavro_db/dao/tagging_focus_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/tagging_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

#include <set>

namespace zavro {

namespace {

// Static, since clearForEntity returns a coroutine that still refers to it while it waits.
const TypedTable &taggingFocusDaoTable()
{
    static const TypedTable typed(taggingFocusTable, "TaggingFocusTableCompanion");
    return typed;
}

} // namespace

const TableDescription &taggingFocusTableDescription()
{
    return taggingFocusDaoTable().description();
}

TaggingFocusDao::TaggingFocusDao(ZavroDb &db) : m_db(db) {}

// The table name is listed beside the SQL because it tells the watch which table's changes concern
// this query.
Stream<std::vector<DbTaggingFocus>> TaggingFocusDao::watchForEntity(std::string entityId)
{
    return m_db.watch<DbTaggingFocus>("SELECT * FROM tagging_focus_v1 WHERE entity_id = ?",
                                      {entityId}, {"tagging_focus_v1"}, &DbTaggingFocus::fromRow);
}

// The list x, y, x gives two rows, x and y. An empty list leaves only the delete, so the entity
// ends with no focus.
QCoro::Task<Result<void>> TaggingFocusDao::replaceForEntity(std::string entityId,
                                                            std::vector<std::string> categoryUuids,
                                                            DbDateTime at)
{
    std::vector<ColumnValues> rows;
    rows.reserve(categoryUuids.size());
    std::set<std::string, std::less<>> seen;
    for (const auto &uuid : categoryUuids) {
        // The focus is a set: a repeated id is one row, not a key conflict.
        if (!seen.insert(uuid).second)
            continue;
        TaggingFocusTableCompanion record;
        record.entityId = entityId;
        record.categoryUuid = uuid;
        record.updatedAt = at;
        // All rows are converted before the batch is built, so a failing one returns while the old
        // set is still in place.
        auto columns = record.toColumns();
        if (!columns)
            co_return columns.failure();
        rows.push_back(std::move(columns).value());
    }
    // One batch is one savepoint: the delete and the inserts are written together or not at all.
    std::function<void(DbBatch &)> build = [entityId, rows](DbBatch &batch) {
        // The delete has to come first: categories that stay in the focus would otherwise collide
        // with their old rows, and the new rows would be deleted as well.
        batch.deleteWhere(taggingFocusTableDescription(), "entity_id = ?", {entityId});
        for (const auto &row : rows)
            batch.insert(taggingFocusTableDescription(), row);
    };
    co_return co_await m_db.batch(build);
}

QCoro::Task<Result<void>> TaggingFocusDao::clearForEntity(std::string entityId)
{
    return taggingFocusDaoTable().deleteWhere(m_db, "entity_id = ?", {entityId});
}

namespace {

// Used for the row struct and for the companion, so both need members with these names.
const auto dbTaggingFocusFields = [](auto &r, auto &v) {
    v.field("entityId", r.entityId)
        .field("categoryUuid", r.categoryUuid)
        .field("updatedAt", r.updatedAt);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbTaggingFocus, dbTaggingFocusFields)

Result<ColumnValues> TaggingFocusTableCompanion::toColumns() const
{
    return taggingFocusDaoTable().columnsOf(*this, dbTaggingFocusFields);
}

} // namespace zavro
