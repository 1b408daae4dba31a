#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/sql_value.h"
#include "data/services/zavro_db/table_description.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

class DbExecutor;

const TableDescription &sessionSettingsTableDescription();

/// A session's download choice on this device: marked (true), unmarked (false) or never decided
/// (null, or no row).
struct DbSessionSettings
{
    std::string sessionId;
    std::optional<bool> automaticDownload;
    std::optional<std::string> downloadProfile;

    static Result<DbSessionSettings> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbSessionSettings> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbSessionSettings &) const = default;
};

struct SessionSettingsTableCompanion
{
    ColumnSlot<std::string> sessionId;
    ColumnSlot<std::optional<bool>> automaticDownload;
    ColumnSlot<std::optional<std::string>> downloadProfile;

    Result<ColumnValues> toColumns() const;
};

/// Access object of `session_settings_table`. Built over the database or over an open
/// transaction, so that a mark and its download origin are written together. Main thread only.
class SessionSettingsDao
{
public:
    explicit SessionSettingsDao(DbExecutor &db);

    QCoro::Task<Result<std::optional<DbSessionSettings>>> getBySessionId(std::string sessionId);
    /// Sets the mark of an existing row to false; without a row nothing happens, so a session
    /// that was never decided stays undecided.
    QCoro::Task<Result<void>> setAutomaticDownload(std::string sessionId);
    /// Insert, or on a conflict of session_id update the present columns.
    QCoro::Task<Result<void>> upsert(SessionSettingsTableCompanion record);
    QCoro::Task<Result<void>> deleteAll();

private:
    DbExecutor &m_db;
};

} // namespace zavro
