/*
 * Reads and writes the per-session download choice in `session_settings_table`, through whichever
 * executor the DAO was built on. Writes fill a companion, `toColumns` turns its slots into column
 * values, and the shared typed table builds and runs the statement. Reads go the other way, from
 * an SQL row through `DbSessionSettings::fromRow`. One field list serves both directions.
 */
#include "data/services/zavro_db/dao/session_settings_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/account_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const TypedTable &sessionSettingsDaoTable()
{
    static const TypedTable typed(sessionSettingsTable, "SessionSettingsTableCompanion");
    return typed;
}

} // namespace

const TableDescription &sessionSettingsTableDescription()
{
    return sessionSettingsDaoTable().description();
}

SessionSettingsDao::SessionSettingsDao(DbExecutor &db) : m_db(db) {}

QCoro::Task<Result<std::optional<DbSessionSettings>>>
SessionSettingsDao::getBySessionId(std::string sessionId)
{
    std::function<Result<DbSessionSettings>(const SqlRow &)> read = &DbSessionSettings::fromRow;
    const std::string sql = "SELECT * FROM session_settings_table WHERE session_id = ?";
    const SqlArgs args{sessionId};
    co_return co_await m_db.selectOptional<DbSessionSettings>(sql, args, read);
}

QCoro::Task<Result<void>> SessionSettingsDao::setAutomaticDownload(std::string sessionId)
{
    SessionSettingsTableCompanion record;
    // The outer slot is set while the optional inside holds false, so the column is written as
    // false rather than null. The other slots stay unset and their columns keep what they hold.
    record.automaticDownload = std::optional<bool>{false};
    return sessionSettingsDaoTable().updateWhere(m_db, record.toColumns(), "session_id = ?",
                                                 {sessionId});
}

QCoro::Task<Result<void>> SessionSettingsDao::upsert(SessionSettingsTableCompanion record)
{
    return sessionSettingsDaoTable().upsertOn(m_db, record.toColumns(), {"session_id"});
}

QCoro::Task<Result<void>> SessionSettingsDao::deleteAll()
{
    // No condition is passed, so the delete covers every session's row.
    return sessionSettingsDaoTable().deleteWhere(m_db);
}

namespace {

// Runs over both the row record and the companion, so a field named here must exist in both types.
const auto dbSessionSettingsFields = [](auto &r, auto &v) {
    v.field("sessionId", r.sessionId)
        .field("automaticDownload", r.automaticDownload)
        .field("downloadProfile", r.downloadProfile);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbSessionSettings, dbSessionSettingsFields)

Result<ColumnValues> SessionSettingsTableCompanion::toColumns() const
{
    return sessionSettingsDaoTable().columnsOf(*this, dbSessionSettingsFields);
}

} // namespace zavro
