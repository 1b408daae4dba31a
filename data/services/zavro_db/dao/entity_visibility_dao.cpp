#include "data/services/zavro_db/dao/entity_visibility_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/visibility_tables.h"
#include "data/services/zavro_db/zavro_db.h"

namespace zavro {

namespace {

const TypedTable &table()
{
    static const TypedTable typed(entityVisibilityTable, "EntityVisibilityTableCompanion");
    return typed;
}

std::function<Result<DbEntityVisibility>(const SqlRow &)> reader()
{
    return [](const SqlRow &row) { return DbEntityVisibility::fromRow(row); };
}

SqlArgs textArgs(const std::vector<std::string> &values)
{
    SqlArgs args;
    args.reserve(values.size());
    for (const auto &value : values)
        args.push_back(toSqlValue(value));
    return args;
}

} // namespace

const TableDescription &entityVisibilityDescription()
{
    return table().description();
}

Result<DbEntityVisibility> DbEntityVisibility::fromRow(const SqlRow &row)
{
    DbEntityVisibility r;
    return RowReader(row)
        .text(r.entityId, "entity_id")
        .text(r.status, "status")
        .dateTime(r.firstSeenAt, "first_seen_at")
        .dateTime(r.decidedAt, "decided_at")
        .text(r.firstSeenViaRecorderId, "first_seen_via_recorder_id")
        .text(r.displayNameCache, "display_name_cache")
        .finish(r);
}

std::string DbEntityVisibility::toString() const
{
    return RecordText("DbEntityVisibility")
        .field("entityId", entityId)
        .field("status", status)
        .field("firstSeenAt", firstSeenAt)
        .field("decidedAt", decidedAt)
        .field("firstSeenViaRecorderId", firstSeenViaRecorderId)
        .field("displayNameCache", displayNameCache)
        .text();
}

Result<ColumnValues> EntityVisibilityTableCompanion::toColumns() const
{
    return ColumnWriter()
        .put("entity_id", entityId)
        .put("status", status)
        .put("first_seen_at", firstSeenAt)
        .put("decided_at", decidedAt)
        .put("first_seen_via_recorder_id", firstSeenViaRecorderId)
        .put("display_name_cache", displayNameCache)
        .put("rowid", rowid)
        .finish();
}

QCoro::Task<Result<std::vector<DbEntityVisibility>>>
EntityVisibilityDao::findByIds(std::vector<std::string> ids)
{
    std::vector<DbEntityVisibility> found;
    for (auto &chunk : chunkSqlArgs(textArgs(ids))) {
        std::string sql = "SELECT * FROM \"entity_visibility_v1\" WHERE \"entity_id\" IN (" +
                          sqlPlaceholders(chunk.size()) + ")";
        auto rows =
            co_await m_db.select<DbEntityVisibility>(std::move(sql), std::move(chunk), reader());
        if (!rows)
            co_return rows.failure();
        found.insert(found.end(), rows->begin(), rows->end());
    }
    co_return found;
}

QCoro::Task<Result<std::optional<DbEntityVisibility>>>
EntityVisibilityDao::findById(std::string entityId)
{
    std::vector<std::string> ids{std::move(entityId)};
    auto rows = co_await findByIds(std::move(ids));
    if (!rows)
        co_return rows.failure();
    if (rows->empty())
        co_return std::optional<DbEntityVisibility>{};
    co_return std::optional<DbEntityVisibility>{rows->front()};
}

QCoro::Task<Result<void>> EntityVisibilityDao::deleteByIds(std::vector<std::string> ids)
{
    auto chunks = chunkSqlArgs(textArgs(ids));
    if (chunks.empty())
        co_return Result<void>{};
    std::function<void(DbBatch &)> build = [chunks](DbBatch &batch) {
        for (const auto &chunk : chunks) {
            batch.deleteWhere(table().description(),
                              "\"entity_id\" IN (" + sqlPlaceholders(chunk.size()) + ")", chunk);
        }
    };
    co_return co_await m_db.batch(std::move(build));
}

QCoro::Task<Result<void>> EntityVisibilityDao::markVisibleIfAbsent(std::string entityId,
                                                                   std::string displayName,
                                                                   DbDateTime at)
{
    EntityVisibilityTableCompanion record;
    record.entityId = std::move(entityId);
    record.status = std::string("visible");
    record.firstSeenAt = at;
    record.decidedAt = at;
    record.displayNameCache = std::move(displayName);
    auto columns = record.toColumns();
    if (!columns)
        co_return columns.failure();
    const auto inserted = co_await m_db.insert(table().description(), std::move(columns).value(),
                                               InsertMode::InsertOrIgnore);
    if (!inserted)
        co_return inserted.failure();
    co_return Result<void>{};
}

QCoro::Task<Result<void>> EntityVisibilityDao::updateStatus(std::string entityId,
                                                            std::string status, DbDateTime at)
{
    EntityVisibilityTableCompanion record;
    record.status = std::move(status);
    record.decidedAt = at;
    auto columns = record.toColumns();
    if (!columns)
        co_return columns.failure();
    SqlArgs args{toSqlValue(entityId)};
    const auto updated = co_await m_db.update(table().description(), std::move(columns).value(),
                                              "\"entity_id\" = ?", std::move(args));
    if (!updated)
        co_return updated.failure();
    co_return Result<void>{};
}

QCoro::Task<Result<void>> EntityVisibilityDao::upsert(std::string entityId, std::string status,
                                                      std::string displayName,
                                                      std::optional<std::string> recorderId,
                                                      DbDateTime at)
{
    EntityVisibilityTableCompanion record;
    record.entityId = std::move(entityId);
    record.status = std::move(status);
    record.firstSeenAt = at;
    record.decidedAt = at;
    record.firstSeenViaRecorderId = std::move(recorderId);
    record.displayNameCache = std::move(displayName);
    auto columns = record.toColumns();
    if (!columns)
        co_return columns.failure();
    std::vector<std::string_view> key{"entity_id"};
    co_return co_await m_db.upsert(table().description(), std::move(columns).value(),
                                   std::move(key));
}

Stream<std::vector<DbEntityVisibility>> EntityVisibilityDao::watchVisible()
{
    return m_db.watch<DbEntityVisibility>(
        "SELECT * FROM \"entity_visibility_v1\" WHERE \"status\" = ? ORDER BY rowid",
        {toSqlValue("visible")}, {std::string(table().name())}, reader());
}

Stream<std::vector<DbEntityVisibility>> EntityVisibilityDao::watchAll()
{
    return m_db.watch<DbEntityVisibility>("SELECT * FROM \"entity_visibility_v1\" ORDER BY rowid",
                                          {}, {std::string(table().name())}, reader());
}

QCoro::Task<Result<void>> EntityVisibilityDao::wipeAll()
{
    std::function<void(DbBatch &)> build = [](DbBatch &batch) {
        batch.deleteWhere(table().description(), {});
        batch.customStatement("DELETE FROM \"known_recorders_v1\"");
    };
    const auto done = co_await m_db.batch(std::move(build));
    if (!done)
        co_return done.failure();
    // The known boxes went by a raw statement, which notifies nobody by itself.
    m_db.markTablesUpdated({"known_recorders_v1"});
    co_return Result<void>{};
}

} // namespace zavro
