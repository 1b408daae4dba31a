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

const TableDescription &knownRecordersTableDescription()
{
    static const TypedTable typed(knownRecordersTable, "KnownRecordersTableCompanion");
    return typed.description();
}

Result<DbEntityVisibility> DbEntityVisibility::fromRow(const SqlRow &row)
{
    auto entityId = readColumn<std::string>(row, "entity_id", readSqlText);
    auto status = readColumn<std::string>(row, "status", readSqlText);
    auto firstSeenAt = readColumn<DbDateTime>(row, "first_seen_at", readSqlDateTime);
    auto decidedAt = readColumn<DbDateTime>(row, "decided_at", readSqlDateTime);
    auto recorderId =
        readOptionalColumn<std::string>(row, "first_seen_via_recorder_id", readSqlText);
    auto displayName = readColumn<std::string>(row, "display_name_cache", readSqlText);
    for (const Failure *failure :
         {entityId ? nullptr : &entityId.failure(), status ? nullptr : &status.failure(),
          firstSeenAt ? nullptr : &firstSeenAt.failure(),
          decidedAt ? nullptr : &decidedAt.failure(), recorderId ? nullptr : &recorderId.failure(),
          displayName ? nullptr : &displayName.failure()}) {
        if (failure)
            return *failure;
    }
    return DbEntityVisibility{*entityId,  *status,     *firstSeenAt,
                              *decidedAt, *recorderId, *displayName};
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
    ColumnValues columns;
    for (auto put :
         {putColumn(columns, "entity_id", entityId), putColumn(columns, "status", status),
          putColumn(columns, "first_seen_at", firstSeenAt),
          putColumn(columns, "decided_at", decidedAt),
          putColumn(columns, "first_seen_via_recorder_id", firstSeenViaRecorderId),
          putColumn(columns, "display_name_cache", displayNameCache)}) {
        if (!put)
            return put.failure();
    }
    return columns;
}

Result<DbKnownRecorder> DbKnownRecorder::fromRow(const SqlRow &row)
{
    auto recorderId = readColumn<std::string>(row, "recorder_id", readSqlText);
    auto first = readColumn<DbDateTime>(row, "first_connected_at", readSqlDateTime);
    auto last = readColumn<DbDateTime>(row, "last_connected_at", readSqlDateTime);
    auto displayName = readColumn<std::string>(row, "display_name", readSqlText);
    auto entities = readColumn<std::string>(row, "last_seen_entity_ids_json", readSqlText);
    for (const Failure *failure :
         {recorderId ? nullptr : &recorderId.failure(), first ? nullptr : &first.failure(),
          last ? nullptr : &last.failure(), displayName ? nullptr : &displayName.failure(),
          entities ? nullptr : &entities.failure()}) {
        if (failure)
            return *failure;
    }
    return DbKnownRecorder{*recorderId, *first, *last, *displayName, *entities};
}

std::string DbKnownRecorder::toString() const
{
    return RecordText("DbKnownRecorder")
        .field("recorderId", recorderId)
        .field("firstConnectedAt", firstConnectedAt)
        .field("lastConnectedAt", lastConnectedAt)
        .field("displayName", displayName)
        .field("lastSeenEntityIdsJson", lastSeenEntityIdsJson)
        .text();
}

Result<ColumnValues> KnownRecordersTableCompanion::toColumns() const
{
    ColumnValues columns;
    for (auto put : {putColumn(columns, "recorder_id", recorderId),
                     putColumn(columns, "first_connected_at", firstConnectedAt),
                     putColumn(columns, "last_connected_at", lastConnectedAt),
                     putColumn(columns, "display_name", displayName),
                     putColumn(columns, "last_seen_entity_ids_json", lastSeenEntityIdsJson)}) {
        if (!put)
            return put.failure();
    }
    return columns;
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

ZAVRO_RECORD_JSON_FORMS(DbEntityVisibility, dbEntityVisibilityFields)

namespace {

const auto dbKnownRecorderFields = [](auto &r, auto &v) {
    v.field("recorderId", r.recorderId)
        .field("firstConnectedAt", r.firstConnectedAt)
        .field("lastConnectedAt", r.lastConnectedAt)
        .field("displayName", r.displayName)
        .field("lastSeenEntityIdsJson", r.lastSeenEntityIdsJson);
};

} // namespace

ZAVRO_RECORD_JSON_FORMS(DbKnownRecorder, dbKnownRecorderFields)

} // namespace zavro
