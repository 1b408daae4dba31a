#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/sql_value.h"
#include "data/services/zavro_db/table_description.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace zavro {

class DbExecutor;

const TableDescription &recordingTableDescription();

/// One cached recording of the box. `value` is the recording's JSON object text; the column
/// holds that text encoded once more as a JSON string literal.
struct DbRecording
{
    std::string uuid;
    std::string recorderId;
    std::string entityId;
    std::string sessionId;
    std::string value;

    static Result<DbRecording> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbRecording> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbRecording &) const = default;
};

struct RecordingTableCompanion
{
    ColumnSlot<std::string> uuid;
    ColumnSlot<std::string> recorderId;
    ColumnSlot<std::string> entityId;
    ColumnSlot<std::string> sessionId;
    /// The recording's JSON object text, before the column's own encoding.
    ColumnSlot<std::string> value;

    /// The insert form: every recording the client caches comes from the box.
    static RecordingTableCompanion insert(std::string entityId, std::string sessionId,
                                          std::string uuid, std::string value);
    Result<ColumnValues> toColumns() const;
};

/// Access object of the box's recordings cache. Main thread only.
class RecordingDao
{
public:
    explicit RecordingDao(DbExecutor &db);

    /// One batch of insert-or-update on uuid; an empty list changes nothing.
    QCoro::Task<Result<void>> upsertAll(std::vector<RecordingTableCompanion> records);
    QCoro::Task<Result<void>> deleteByUuid(std::string uuid);
    /// All rows, in no defined order.
    QCoro::Task<Result<std::vector<DbRecording>>> getAll();

private:
    DbExecutor &m_db;
};

} // namespace zavro
