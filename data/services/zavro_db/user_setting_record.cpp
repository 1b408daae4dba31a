#include "data/services/zavro_db/user_setting_record.h"

#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/legacy_secret_migration.h"
#include "data/services/zavro_db/record_text.h"

#include <array>

namespace zavro {

namespace {

constexpr std::array userSettingColumns = {
    ColumnDescription{.name = "key", .required = true},
    ColumnDescription{.name = "value", .required = true},
};

} // namespace

const TableDescription &userSettingTableDescription()
{
    static const TableDescription table{"user_settings", "UserSettingTableCompanion",
                                        userSettingColumns};
    return table;
}

Result<DbUserSetting> DbUserSetting::fromRow(const SqlRow &row)
{
    auto key = readColumn<std::string>(row, "key", readSqlText);
    auto value = readColumn<std::string>(row, "value", readSqlText);
    if (!key)
        return key.failure();
    if (!value)
        return value.failure();
    return DbUserSetting{*key, *value};
}

std::string DbUserSetting::toString() const
{
    RecordText text("DbUserSetting");
    text.field("key", key);
    const std::string_view name(key);
    if (name.starts_with(recorderTokenKeyPrefix) || name.starts_with(shareSigningKeyKeyPrefix))
        text.secret("value");
    else
        text.field("value", value);
    return text.text();
}

Result<ColumnValues> UserSettingTableCompanion::toColumns() const
{
    ColumnValues columns;
    for (auto put : {putColumn(columns, "key", key), putColumn(columns, "value", value)}) {
        if (!put)
            return put.failure();
    }
    return columns;
}

} // namespace zavro
