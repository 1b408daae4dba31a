#include "data/services/zavro_db/dao/recording_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/account_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

constexpr std::string_view boxRecorderId = "box";

const TypedTable &recordingDaoTable()
{
    static const TypedTable typed(recordingTable, "RecordingTableCompanion");
    return typed;
}

} // namespace

const TableDescription &recordingTableDescription()
{
    return recordingDaoTable().description();
}

Result<DbRecording> DbRecording::fromRow(const SqlRow &row)
{
    auto uuid = readColumn<std::string>(row, "uuid", readSqlText);
    auto recorderId = readColumn<std::string>(row, "recorder_id", readSqlText);
    auto entityId = readColumn<std::string>(row, "entity_id", readSqlText);
    auto sessionId = readColumn<std::string>(row, "session_id", readSqlText);
    auto value = readColumn<nlohmann::ordered_json>(row, "value", readSqlJson);
    for (const Failure *failure :
         {uuid ? nullptr : &uuid.failure(), recorderId ? nullptr : &recorderId.failure(),
          entityId ? nullptr : &entityId.failure(), sessionId ? nullptr : &sessionId.failure(),
          value ? nullptr : &value.failure()}) {
        if (failure)
            return *failure;
    }
    if (!value->is_string())
        return Failure::decoding("Column value of recording " + *uuid + " is not a JSON string");
    return DbRecording{*uuid, *recorderId, *entityId, *sessionId, value->get<std::string>()};
}

RecordingTableCompanion RecordingTableCompanion::insert(std::string entityId, std::string sessionId,
                                                        std::string uuid, std::string value)
{
    RecordingTableCompanion record;
    record.uuid = std::move(uuid);
    record.recorderId = std::string(boxRecorderId);
    record.entityId = std::move(entityId);
    record.sessionId = std::move(sessionId);
    record.value = std::move(value);
    return record;
}

Result<ColumnValues> RecordingTableCompanion::toColumns() const
{
    ColumnValues columns;
    for (auto put :
         {putColumn(columns, "uuid", uuid), putColumn(columns, "recorder_id", recorderId),
          putColumn(columns, "entity_id", entityId), putColumn(columns, "session_id", sessionId)}) {
        if (!put)
            return put.failure();
    }
    if (value.isPresent())
        columns.push_back({"value", toSqlValue(nlohmann::ordered_json(value.value()))});
    return columns;
}

RecordingDao::RecordingDao(DbExecutor &db) : m_db(db) {}

QCoro::Task<Result<void>> RecordingDao::upsertAll(std::vector<RecordingTableCompanion> records)
{
    if (records.empty())
        co_return Result<void>();
    std::vector<ColumnValues> rows;
    rows.reserve(records.size());
    for (const auto &record : records) {
        auto columns = record.toColumns();
        if (!columns)
            co_return columns.failure();
        rows.push_back(std::move(columns).value());
    }
    std::function<void(DbBatch &)> build = [rows](DbBatch &batch) {
        for (const auto &row : rows)
            batch.upsert(recordingTableDescription(), row, {"uuid"});
    };
    co_return co_await m_db.batch(build);
}

QCoro::Task<Result<void>> RecordingDao::deleteByUuid(std::string uuid)
{
    return recordingDaoTable().deleteWhere(m_db, "uuid = ?", {uuid});
}

QCoro::Task<Result<std::vector<DbRecording>>> RecordingDao::getAll()
{
    std::function<Result<DbRecording>(const SqlRow &)> read = &DbRecording::fromRow;
    const std::string sql = "SELECT * FROM recording_table";
    const SqlArgs args{};
    co_return co_await m_db.select<DbRecording>(sql, args, read);
}

namespace {

const auto dbRecordingFields = [](auto &r, auto &v) {
    v.field("uuid", r.uuid)
        .field("recorderId", r.recorderId)
        .field("entityId", r.entityId)
        .field("sessionId", r.sessionId)
        .field("value", r.value);
};

} // namespace

ZAVRO_RECORD_JSON_FORMS(DbRecording, dbRecordingFields)

std::string DbRecording::toString() const
{
    return writeRecordText("DbRecording", *this, dbRecordingFields);
}

} // namespace zavro
