#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

struct TableDescription;
class ZavroDb;

/// The last sport definition fetched for one sport mode; `updatedAt` is local time.
struct DbSportModeSpec
{
    std::string modeId;
    std::string specJson;
    DbDateTime updatedAt;

    static Result<DbSportModeSpec> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbSportModeSpec> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbSportModeSpec &) const = default;
};

struct SportModeSpecCacheTableCompanion
{
    ColumnSlot<std::int64_t> rowid;
    ColumnSlot<std::string> modeId;
    ColumnSlot<std::string> specJson;
    ColumnSlot<DbDateTime> updatedAt;

    Result<ColumnValues> toColumns() const;
};

const TableDescription &sportModeSpecCacheDescription();

/// The offline cache of sport definitions by mode. Main thread only.
class SportModeSpecCacheDao
{
public:
    explicit SportModeSpecCacheDao(ZavroDb &db) : m_db(db) {}

    /// The stored definition text, or none.
    QCoro::Task<Result<std::optional<std::string>>> find(std::string modeId);
    QCoro::Task<Result<void>> upsert(std::string modeId, std::string specJson);

private:
    ZavroDb &m_db;
};

} // namespace zavro
