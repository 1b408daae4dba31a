#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

struct TableDescription;
class ZavroDb;

/// A scene the user opened from a share link and that the inbox keeps.
struct DbSavedSharedScene
{
    std::string code;
    std::string longUrl;
    std::string sessionId;
    std::string videoId;
    double sceneStart = 0;
    double sceneDuration = 0;
    std::optional<std::string> title;
    std::optional<std::string> creator;
    std::optional<std::string> thumbUrl;
    DbDateTime savedAt;
    DbDateTime lastOpenedAt;

    static Result<DbSavedSharedScene> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbSavedSharedScene> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbSavedSharedScene &) const = default;
};

struct SavedSharedSceneTableCompanion
{
    ColumnSlot<std::int64_t> rowid;
    ColumnSlot<std::string> code;
    ColumnSlot<std::string> longUrl;
    ColumnSlot<std::string> sessionId;
    ColumnSlot<std::string> videoId;
    ColumnSlot<double> sceneStart;
    ColumnSlot<double> sceneDuration;
    ColumnSlot<std::optional<std::string>> title;
    ColumnSlot<std::optional<std::string>> creator;
    ColumnSlot<std::optional<std::string>> thumbUrl;
    ColumnSlot<DbDateTime> savedAt;
    ColumnSlot<DbDateTime> lastOpenedAt;

    Result<ColumnValues> toColumns() const;
};

const TableDescription &savedSharedSceneDescription();

/// The inbox's saved scenes. Main thread only.
class SavedSharedSceneDao
{
public:
    explicit SavedSharedSceneDao(ZavroDb &db) : m_db(db) {}

    /// Saves or refreshes the scene of `code`: a known code keeps its first `saved_at`;
    /// `last_opened_at` is now. One statement, so overlapping saves cannot lose `saved_at`.
    QCoro::Task<Result<void>> upsert(std::string code, std::string longUrl, std::string sessionId,
                                     std::string videoId, double sceneStart, double sceneDuration,
                                     std::optional<std::string> title,
                                     std::optional<std::string> creator,
                                     std::optional<std::string> thumbUrl);
    /// All rows, newest `saved_at` first, again after every write to the table.
    Stream<std::vector<DbSavedSharedScene>> watchAll();
    QCoro::Task<Result<void>> clearAll();

private:
    ZavroDb &m_db;
};

} // namespace zavro
