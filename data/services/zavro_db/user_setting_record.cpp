#include "data/services/zavro_db/user_setting_record.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/legacy_secret_migration.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/account_tables.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

bool isSecretSettingKey(std::string_view key)
{
    return key.starts_with(recorderTokenKeyPrefix) || key.starts_with(shareSigningKeyKeyPrefix);
}

} // namespace

const TableDescription &userSettingTableDescription()
{
    static const TypedTable typed(userSettingTable, "UserSettingTableCompanion");
    return typed.description();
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
    if (isSecretSettingKey(key))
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

namespace {

const auto dbUserSettingFields = [](auto &r, auto &v) {
    v.field("key", r.key);
    if (isSecretSettingKey(r.key))
        v.secret("value", r.value);
    else
        v.field("value", r.value);
};

} // namespace

ZAVRO_RECORD_JSON_FORMS(DbUserSetting, dbUserSettingFields)

} // namespace zavro
