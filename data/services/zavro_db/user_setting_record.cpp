/*
 * Defines how a user setting is read, printed, compared with JSON and written, from one field list
 * shared by the row and its companion. Whether a value is masked depends on the row's key at run
 * time, which a column's fixed `secret` flag cannot express.
 */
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

// A new family of secret keys must be added here, or its values appear unmasked in the text and
// JSON forms.
bool isSecretSettingKey(std::string_view key)
{
    return key.starts_with(recorderTokenKeyPrefix) || key.starts_with(shareSigningKeyKeyPrefix);
}

// A change record's columns are written alike, secret or not; only the forms of a read row mask.
bool isSecret(const std::string &key)
{
    return isSecretSettingKey(key);
}
bool isSecret(const ColumnSlot<std::string> &)
{
    return false;
}

// Generic in the record: a row's `key` is a string and a companion's is a `ColumnSlot`, and that
// type picks the `isSecret` overload.
const auto dbUserSettingFields = [](auto &r, auto &v) {
    v.field("key", r.key);
    if (isSecret(r.key))
        v.secret("value", r.value);
    else
        v.field("value", r.value);
};

const TypedTable &userSettingRecordTable()
{
    // Built on first use, so it does not depend on the initialization order of other files.
    static const TypedTable typed(userSettingTable, "UserSettingTableCompanion");
    return typed;
}

} // namespace

const TableDescription &userSettingTableDescription()
{
    return userSettingRecordTable().description();
}

ZAVRO_ROW_RECORD_FORMS(DbUserSetting, dbUserSettingFields)

Result<ColumnValues> UserSettingTableCompanion::toColumns() const
{
    return userSettingRecordTable().columnsOf(*this, dbUserSettingFields);
}

} // namespace zavro
