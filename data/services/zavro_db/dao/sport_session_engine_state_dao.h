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

/// The sport engine's inputs and last output for one session; `updatedAt` is local time.
struct DbSportSessionEngineState
{
    std::string sessionId;
    std::int64_t engineStateVersion = 0;
    std::string engineStatus;
    std::string engineStateJson;
    std::optional<std::string> partiesJson;
    std::optional<std::string> sportModeSpecJson;
    std::optional<std::string> uiManifestJson;
    DbDateTime updatedAt;

    static Result<DbSportSessionEngineState> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbSportSessionEngineState> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbSportSessionEngineState &) const = default;
};

struct SportSessionEngineStateTableCompanion
{
    ColumnSlot<std::int64_t> rowid;
    ColumnSlot<std::string> sessionId;
    ColumnSlot<std::int64_t> engineStateVersion;
    ColumnSlot<std::string> engineStatus;
    ColumnSlot<std::string> engineStateJson;
    ColumnSlot<std::optional<std::string>> partiesJson;
    ColumnSlot<std::optional<std::string>> sportModeSpecJson;
    ColumnSlot<std::optional<std::string>> uiManifestJson;
    ColumnSlot<DbDateTime> updatedAt;

    Result<ColumnValues> toColumns() const;
};

const TableDescription &sportSessionEngineStateDescription();

/// Engine state rows per session. The version-guarded writes are single statements, so two
/// overlapping writers cannot both replace the state. Main thread only.
class SportSessionEngineStateDao
{
public:
    explicit SportSessionEngineStateDao(ZavroDb &db) : m_db(db) {}

    QCoro::Task<Result<std::optional<DbSportSessionEngineState>>>
    findBySession(std::string sessionId);
    /// The session's row as a list of at most one.
    Stream<std::vector<DbSportSessionEngineState>> watchBySession(std::string sessionId);
    /// These three change nothing when the session has no row.
    QCoro::Task<Result<void>> updateParties(std::string sessionId, std::string partiesJson);
    QCoro::Task<Result<void>> updateSpec(std::string sessionId, std::string specJson);
    QCoro::Task<Result<void>> upsertManifest(std::string sessionId, std::string manifestJson);
    /// A pushed state: written only when there is no row or the stored version is lower.
    QCoro::Task<Result<void>> upsertIfNewer(std::string sessionId, std::int64_t version,
                                            std::string status, std::string stateJson);
    /// The inputs: state columns only when newer; parties and definition always.
    QCoro::Task<Result<void>> upsertInputs(std::string sessionId, std::int64_t version,
                                           std::string status, std::string stateJson,
                                           std::string partiesJson, std::string specJson);

private:
    using TextSlot =
        ColumnSlot<std::optional<std::string>> SportSessionEngineStateTableCompanion::*;
    /// Sets one JSON text column of the session's row, stamping `updated_at`.
    QCoro::Task<Result<void>> updateColumn(std::string sessionId, TextSlot column,
                                           std::string json);

    ZavroDb &m_db;
};

} // namespace zavro
