#include "data/services/zavro_db/dao/entity_visibility_dao.h"

#include "core/json/bounded_json.h"
#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/download_tables.h"
#include "data/services/zavro_db/tables/visibility_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const TableSet visibilityTables{"entity_visibility_v1"};
const TableSet recorderTables{"known_recorders_v1"};

const TypedTable &visibilityTable()
{
    static const TypedTable typed(entityVisibilityTable, "EntityVisibilityTableCompanion");
    return typed;
}

} // namespace

const TableDescription &entityVisibilityTableDescription()
{
    return visibilityTable().description();
}

namespace {

const TypedTable &recorderTable()
{
    static const TypedTable typed(knownRecordersTable, "KnownRecordersTableCompanion");
    return typed;
}

} // namespace

const TableDescription &knownRecordersTableDescription()
{
    return recorderTable().description();
}

EntityVisibilityDao::EntityVisibilityDao(ZavroDb &db) : m_db(db) {}

QCoro::Task<Result<void>> EntityVisibilityDao::markVisibleIfAbsent(std::string entityId,
                                                                   std::string displayName,
                                                                   DbDateTime at)
{
    co_return co_await markVisibleIfAbsent(m_db, std::move(entityId), std::move(displayName), at);
}

QCoro::Task<Result<void>> EntityVisibilityDao::markVisibleIfAbsent(DbExecutor &executor,
                                                                   std::string entityId,
                                                                   std::string displayName,
                                                                   DbDateTime at)
{
    EntityVisibilityTableCompanion record;
    record.entityId = entityId;
    record.status = std::string("visible");
    record.firstSeenAt = at;
    record.decidedAt = at;
    record.firstSeenViaRecorderId = std::optional<std::string>{};
    record.displayNameCache = displayName;
    auto columns = record.toColumns();
    if (!columns)
        co_return columns.failure();
    auto inserted = co_await executor.insert(entityVisibilityTableDescription(), columns.value(),
                                             InsertMode::InsertOrIgnore);
    if (!inserted)
        co_return inserted.failure();
    co_return Result<void>();
}

QCoro::Task<Result<void>> EntityVisibilityDao::upsert(std::string entityId, std::string status,
                                                      std::string displayName,
                                                      std::optional<std::string> recorderId,
                                                      DbDateTime at)
{
    EntityVisibilityTableCompanion record;
    record.entityId = entityId;
    record.status = status;
    record.firstSeenAt = at;
    record.decidedAt = at;
    record.firstSeenViaRecorderId = recorderId;
    record.displayNameCache = displayName;
    return visibilityTable().upsertOn(m_db, record.toColumns(), {"entity_id"});
}

QCoro::Task<Result<void>> EntityVisibilityDao::updateStatus(std::string entityId,
                                                            std::string status, DbDateTime at)
{
    EntityVisibilityTableCompanion record;
    record.status = status;
    record.decidedAt = at;
    return visibilityTable().updateWhere(m_db, record.toColumns(), "entity_id = ?", {entityId});
}

QCoro::Task<Result<std::optional<DbEntityVisibility>>>
EntityVisibilityDao::findById(std::string entityId)
{
    std::function<Result<DbEntityVisibility>(const SqlRow &)> read = &DbEntityVisibility::fromRow;
    const std::string sql = "SELECT * FROM entity_visibility_v1 WHERE entity_id = ?";
    const SqlArgs args{entityId};
    co_return co_await m_db.selectOptional<DbEntityVisibility>(sql, args, read);
}

QCoro::Task<Result<std::vector<DbEntityVisibility>>>
EntityVisibilityDao::findByIds(std::vector<std::string> ids)
{
    std::vector<DbEntityVisibility> found;
    SqlArgs values(ids.begin(), ids.end());
    const std::vector<SqlArgs> chunks = chunkSqlArgs(values);
    std::function<Result<DbEntityVisibility>(const SqlRow &)> read = &DbEntityVisibility::fromRow;
    for (const auto &chunk : chunks) {
        const std::string sql = "SELECT * FROM entity_visibility_v1 WHERE entity_id IN (" +
                                sqlPlaceholders(chunk.size()) + ")";
        auto rows = co_await m_db.select<DbEntityVisibility>(sql, chunk, read);
        if (!rows)
            co_return rows.failure();
        for (auto &row : rows.value())
            found.push_back(row);
    }
    co_return found;
}

QCoro::Task<Result<void>> EntityVisibilityDao::deleteByIds(std::vector<std::string> ids)
{
    if (ids.empty())
        co_return Result<void>();
    SqlArgs values(ids.begin(), ids.end());
    const std::vector<SqlArgs> chunks = chunkSqlArgs(values);
    std::function<void(DbBatch &)> build = [chunks](DbBatch &batch) {
        for (const auto &chunk : chunks)
            batch.deleteWhere(entityVisibilityTableDescription(),
                              "entity_id IN (" + sqlPlaceholders(chunk.size()) + ")", chunk);
    };
    co_return co_await m_db.batch(build);
}

Stream<std::vector<DbEntityVisibility>> EntityVisibilityDao::watchVisible()
{
    return m_db.watch<DbEntityVisibility>("SELECT * FROM entity_visibility_v1 "
                                          "WHERE status = 'visible'",
                                          {}, visibilityTables, &DbEntityVisibility::fromRow);
}

Stream<std::vector<DbEntityVisibility>> EntityVisibilityDao::watchAll()
{
    return m_db.watch<DbEntityVisibility>("SELECT * FROM entity_visibility_v1", {},
                                          visibilityTables, &DbEntityVisibility::fromRow);
}

QCoro::Task<Result<void>> EntityVisibilityDao::wipeAll()
{
    std::function<void(DbBatch &)> build = [](DbBatch &batch) {
        batch.deleteWhere(entityVisibilityTableDescription(), "");
        batch.deleteWhere(knownRecordersTableDescription(), "");
    };
    co_return co_await m_db.batch(build);
}

QCoro::Task<Result<std::optional<DbKnownRecorder>>>
EntityVisibilityDao::findRecorder(std::string recorderId)
{
    std::function<Result<DbKnownRecorder>(const SqlRow &)> read = &DbKnownRecorder::fromRow;
    const std::string sql = "SELECT * FROM known_recorders_v1 WHERE recorder_id = ?";
    const SqlArgs args{recorderId};
    co_return co_await m_db.selectOptional<DbKnownRecorder>(sql, args, read);
}

QCoro::Task<Result<bool>>
EntityVisibilityDao::recordRecorderConnect(std::string displayName,
                                           std::vector<std::string> entityIds, DbDateTime at,
                                           std::string recorderId)
{
    auto time = formatDbDateTime(at);
    if (!time)
        co_return time.failure();
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (const auto &id : entityIds)
        ids.push_back(id);
    const SqlArgs args{recorderId, time.value(), time.value(), displayName, BoundedJson::dump(ids)};
    // The lookup that tells whether the box is new and the write run in one job on the
    // database thread, so no other statement comes between them.
    std::function<Result<bool>(DbConnection &)> work = [args](DbConnection &connection) {
        const auto known = connection.select(
            "SELECT 1 FROM known_recorders_v1 WHERE recorder_id = ?", {args.front()});
        connection.execute(
            "INSERT INTO known_recorders_v1 (recorder_id, first_connected_at, last_connected_at, "
            "display_name, last_seen_entity_ids_json) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (recorder_id) DO UPDATE SET last_connected_at = "
            "excluded.last_connected_at, "
            "display_name = excluded.display_name, "
            "last_seen_entity_ids_json = excluded.last_seen_entity_ids_json",
            args);
        return Result<bool>(known.empty());
    };
    co_return co_await m_db.run<bool>(work, recorderTables);
}

Stream<std::vector<DbKnownRecorder>> EntityVisibilityDao::watchAllRecorders()
{
    return m_db.watch<DbKnownRecorder>("SELECT * FROM known_recorders_v1", {}, recorderTables,
                                       &DbKnownRecorder::fromRow);
}

namespace {

const auto dbEntityVisibilityFields = [](auto &r, auto &v) {
    v.field("entityId", r.entityId)
        .field("status", r.status)
        .field("firstSeenAt", r.firstSeenAt)
        .field("decidedAt", r.decidedAt)
        .field("firstSeenViaRecorderId", r.firstSeenViaRecorderId)
        .field("displayNameCache", r.displayNameCache);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbEntityVisibility, dbEntityVisibilityFields)

Result<ColumnValues> EntityVisibilityTableCompanion::toColumns() const
{
    return visibilityTable().columnsOf(*this, dbEntityVisibilityFields);
}

namespace {

const auto dbKnownRecorderFields = [](auto &r, auto &v) {
    v.field("recorderId", r.recorderId)
        .field("firstConnectedAt", r.firstConnectedAt)
        .field("lastConnectedAt", r.lastConnectedAt)
        .field("displayName", r.displayName)
        .field("lastSeenEntityIdsJson", r.lastSeenEntityIdsJson);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbKnownRecorder, dbKnownRecorderFields)

Result<ColumnValues> KnownRecordersTableCompanion::toColumns() const
{
    return recorderTable().columnsOf(*this, dbKnownRecorderFields);
}

} // namespace zavro
