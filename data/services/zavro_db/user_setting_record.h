#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/sql_value.h"
#include "data/services/zavro_db/table_description.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace zavro {

/// `user_settings` has no access object: each owner of a key works on it through the database.
const TableDescription &userSettingTableDescription();

struct DbUserSetting
{
    std::string key;
    std::string value;

    static Result<DbUserSetting> fromRow(const SqlRow &row);
    /// Values under the secret families print masked.
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbUserSetting> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbUserSetting &) const = default;
};

struct UserSettingTableCompanion
{
    ColumnSlot<std::string> key;
    ColumnSlot<std::string> value;

    Result<ColumnValues> toColumns() const;
};

} // namespace zavro
