/*
 * Keeps one row per session with the sport engine's state, its inputs and a UI manifest, and lets
 * callers read or watch that row. Writes come in three kinds: single-column updates of an existing
 * row, a state upsert guarded by version, and a combined upsert that guards the state columns but
 * not the inputs. Both guarded writes share the `storedIsOlder` comparison, evaluated inside the
 * SQL statement. Each write also sends a fresh local `updated_at`.
 */
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/sport_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const TypedTable &sportSessionEngineStateDaoTable()
{
    static const TypedTable typed(sportSessionEngineStateTable,
                                  "SportSessionEngineStateTableCompanion");
    return typed;
}

// The guard of the writes that only move the engine state forward.
constexpr std::string_view storedIsOlder =
    "\"sport_session_engine_state_v1\".\"engine_state_version\" < "
    "excluded.\"engine_state_version\"";

} // namespace

const TableDescription &sportSessionEngineStateDescription()
{
    return sportSessionEngineStateDaoTable().description();
}

QCoro::Task<Result<std::optional<DbSportSessionEngineState>>>
SportSessionEngineStateDao::findBySession(std::string sessionId)
{
    std::string sql = "SELECT * FROM \"sport_session_engine_state_v1\" WHERE \"session_id\" = ?";
    SqlArgs args{toSqlValue(sessionId)};
    return m_db.selectOptional<DbSportSessionEngineState>(std::move(sql), std::move(args),
                                                          &DbSportSessionEngineState::fromRow);
}

Stream<std::vector<DbSportSessionEngineState>>
SportSessionEngineStateDao::watchBySession(std::string sessionId)
{
    // The set after the arguments names the table this query depends on. It is taken from the
    // typed table, so it matches the name the writes use.
    return m_db.watch<DbSportSessionEngineState>(
        "SELECT * FROM \"sport_session_engine_state_v1\" WHERE \"session_id\" = ?",
        {toSqlValue(sessionId)}, {std::string(sportSessionEngineStateDaoTable().name())},
        &DbSportSessionEngineState::fromRow);
}

QCoro::Task<Result<void>>
SportSessionEngineStateDao::updateColumn(std::string sessionId, TextSlot column, std::string json)
{
    SportSessionEngineStateTableCompanion record;
    // `column` is a pointer to member, so the caller picks which slot is filled: `updateParties`
    // passes `partiesJson`, and only that column and `updated_at` go into the update. The version
    // is not touched, so these edits do not affect which later state counts as newer.
    record.*column = std::optional<std::string>(std::move(json));
    record.updatedAt = dbLocalNow();
    return sportSessionEngineStateDaoTable().updateWhere(
        m_db, record.toColumns(), "\"session_id\" = ?", {toSqlValue(sessionId)});
}

QCoro::Task<Result<void>> SportSessionEngineStateDao::updateParties(std::string sessionId,
                                                                    std::string partiesJson)
{
    return updateColumn(std::move(sessionId), &SportSessionEngineStateTableCompanion::partiesJson,
                        std::move(partiesJson));
}

QCoro::Task<Result<void>> SportSessionEngineStateDao::updateSpec(std::string sessionId,
                                                                 std::string specJson)
{
    return updateColumn(std::move(sessionId),
                        &SportSessionEngineStateTableCompanion::sportModeSpecJson,
                        std::move(specJson));
}

QCoro::Task<Result<void>> SportSessionEngineStateDao::upsertManifest(std::string sessionId,
                                                                     std::string manifestJson)
{
    // Despite the upsert in its name, this goes through the same plain update as the other two and
    // inserts no row. The session's row has to be created first by `upsertIfNewer` or
    // `upsertInputs`.
    return updateColumn(std::move(sessionId),
                        &SportSessionEngineStateTableCompanion::uiManifestJson,
                        std::move(manifestJson));
}

QCoro::Task<Result<void>> SportSessionEngineStateDao::upsertIfNewer(std::string sessionId,
                                                                    std::int64_t version,
                                                                    std::string status,
                                                                    std::string stateJson)
{
    SportSessionEngineStateTableCompanion record;
    record.sessionId = std::move(sessionId);
    record.engineStateVersion = version;
    record.engineStatus = std::move(status);
    record.engineStateJson = std::move(stateJson);
    record.updatedAt = dbLocalNow();
    // The guard is a strict comparison. With version 5 stored, an incoming 5 or 4 leaves the row
    // as it was, and 6 replaces the state. The parties, definition and manifest slots are unset,
    // so a newer state does not clear them.
    return sportSessionEngineStateDaoTable().upsertKeeping(m_db, record.toColumns(), {"session_id"},
                                                           {}, storedIsOlder);
}

QCoro::Task<Result<void>>
SportSessionEngineStateDao::upsertInputs(std::string sessionId, std::int64_t version,
                                         std::string status, std::string stateJson,
                                         std::string partiesJson, std::string specJson)
{
    SportSessionEngineStateTableCompanion record;
    record.sessionId = std::move(sessionId);
    record.engineStateVersion = version;
    record.engineStatus = std::move(status);
    record.engineStateJson = std::move(stateJson);
    record.partiesJson = std::optional<std::string>(std::move(partiesJson));
    record.sportModeSpecJson = std::optional<std::string>(std::move(specJson));
    record.updatedAt = dbLocalNow();
    auto columns = record.toColumns();
    // The columns are dereferenced to build the SQL below, so a failed conversion has to leave
    // here.
    if (!columns)
        co_return columns.failure();
    // One statement decides per column: the state only moves forward, the inputs always do.
    std::string sql =
        insertSql(sportSessionEngineStateDaoTable().description(), *columns, InsertMode::Insert) +
        " ON CONFLICT (\"session_id\") DO UPDATE SET ";
    // The guard sits in a CASE per column instead of a condition on the whole update, because a
    // false condition would also hold back the inputs. With version 7 stored and 5 incoming, the
    // three state columns keep their stored values, while parties, definition and `updated_at` are
    // replaced.
    const std::string newer{storedIsOlder};
    bool first = true;
    // The version is assigned first, yet the later CASE expressions still compare the old one:
    // SQLite evaluates the right-hand sides of an update before it makes any assignment. The three
    // columns therefore move together or not at all.
    for (const char *column : {"engine_state_version", "engine_status", "engine_state_json"}) {
        const auto quoted = quoteSqlIdentifier(column);
        sql += std::string(first ? "" : ", ") + quoted + " = CASE WHEN " + newer +
               " THEN excluded." + quoted + " ELSE \"sport_session_engine_state_v1\"." + quoted +
               " END";
        first = false;
    }
    // `ui_manifest_json` is not in the list, so an existing manifest survives this write.
    sql += ", \"parties_json\" = excluded.\"parties_json\", \"sport_mode_spec_json\" = "
           "excluded.\"sport_mode_spec_json\", \"updated_at\" = excluded.\"updated_at\"";
    // The conflict clause takes its values from `excluded` and adds no placeholders, so the
    // columns that built the insert part are also the complete set of arguments.
    co_return co_await sportSessionEngineStateDaoTable().upsert(m_db, std::move(columns).value(),
                                                                std::move(sql));
}

namespace {

// `rowid` exists only in the companion, and the row record shares this list, so it is not named
// here.
const auto dbSportSessionEngineStateFields = [](auto &r, auto &v) {
    v.field("sessionId", r.sessionId)
        .field("engineStateVersion", r.engineStateVersion)
        .field("engineStatus", r.engineStatus)
        .field("engineStateJson", r.engineStateJson)
        .field("partiesJson", r.partiesJson)
        .field("sportModeSpecJson", r.sportModeSpecJson)
        .field("uiManifestJson", r.uiManifestJson)
        .field("updatedAt", r.updatedAt);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbSportSessionEngineState, dbSportSessionEngineStateFields)

Result<ColumnValues> SportSessionEngineStateTableCompanion::toColumns() const
{
    return sportSessionEngineStateDaoTable().columnsOf(*this, dbSportSessionEngineStateFields);
}

} // namespace zavro
