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

/// A session another team shared with the user, as the inbox shows it. The share token opens
/// the share, so every text form masks it.
struct DbImportedSession
{
    std::string sessionId;
    std::string code;
    std::optional<std::string> sourceCreator;
    DbDateTime importedAt;
    DbDateTime lastMetadataRefreshAt;
    std::string sessionName;
    DbDateTime sessionDate;
    std::string sport;
    std::optional<std::string> homeEntityId;
    std::optional<std::string> homeEntityName;
    std::optional<std::string> awayEntityId;
    std::optional<std::string> awayEntityName;
    std::optional<std::string> recorderId;
    DbDateTime metadataUpdatedAt;
    std::string videosJson;
    std::optional<std::string> shareToken;
    std::string eventsJson;
    std::string shareStatus;
    std::optional<std::string> lastRevision;
    std::optional<DbDateTime> lastSuccessAt;
    std::optional<DbDateTime> lastCheckedAt;
    std::optional<std::string> terminalReason;

    static Result<DbImportedSession> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbImportedSession> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbImportedSession &) const = default;
};

struct ImportedSessionTableCompanion
{
    ColumnSlot<std::int64_t> rowid;
    ColumnSlot<std::string> sessionId;
    ColumnSlot<std::string> code;
    ColumnSlot<std::optional<std::string>> sourceCreator;
    ColumnSlot<DbDateTime> importedAt;
    ColumnSlot<DbDateTime> lastMetadataRefreshAt;
    ColumnSlot<std::string> sessionName;
    ColumnSlot<DbDateTime> sessionDate;
    ColumnSlot<std::string> sport;
    ColumnSlot<std::optional<std::string>> homeEntityId;
    ColumnSlot<std::optional<std::string>> homeEntityName;
    ColumnSlot<std::optional<std::string>> awayEntityId;
    ColumnSlot<std::optional<std::string>> awayEntityName;
    ColumnSlot<std::optional<std::string>> recorderId;
    ColumnSlot<DbDateTime> metadataUpdatedAt;
    ColumnSlot<std::string> videosJson;
    ColumnSlot<std::optional<std::string>> shareToken;
    ColumnSlot<std::string> eventsJson;
    ColumnSlot<std::string> shareStatus;
    ColumnSlot<std::optional<std::string>> lastRevision;
    ColumnSlot<std::optional<DbDateTime>> lastSuccessAt;
    ColumnSlot<std::optional<DbDateTime>> lastCheckedAt;
    ColumnSlot<std::optional<std::string>> terminalReason;

    Result<ColumnValues> toColumns() const;
};

/// What a full write of an imported session stores; the optional trailing values are written
/// only when given.
struct ImportedSessionData
{
    std::string sessionId;
    std::string code;
    std::optional<std::string> sourceCreator;
    std::string sessionName;
    DbDateTime sessionDate;
    std::string sport;
    std::optional<std::string> homeEntityId;
    std::optional<std::string> homeEntityName;
    std::optional<std::string> awayEntityId;
    std::optional<std::string> awayEntityName;
    std::optional<std::string> recorderId;
    std::string videosJson;
    DbDateTime lastMetadataRefreshAt;
    DbDateTime metadataUpdatedAt;
    std::optional<std::string> eventsJson;
    std::optional<std::string> lastRevision;
    std::optional<std::string> shareToken;
    /// The time of the write (a new row's `imported_at`, and with a token `last_success_at` and
    /// `last_checked_at`); now when none, so writers on virtual time hand in their own clock.
    std::optional<DbDateTime> writtenAt;
};

const TableDescription &importedSessionDescription();

/// The inbox's imported sessions. Main thread only.
class ImportedSessionDao
{
public:
    explicit ImportedSessionDao(ZavroDb &db) : m_db(db) {}

    /// The share imports the inbox still polls.
    QCoro::Task<Result<std::vector<DbImportedSession>>> activeShareImports();
    QCoro::Task<Result<std::optional<DbImportedSession>>> findBySessionId(std::string sessionId);
    /// `at` is now when none.
    QCoro::Task<Result<void>> markShareChecked(std::string sessionId,
                                               std::optional<DbDateTime> at = std::nullopt);
    /// Rows without a share token whose content was never written: imports from a scene link
    /// whose session metadata could not be had.
    QCoro::Task<Result<std::vector<DbImportedSession>>> metadataPointers();
    QCoro::Task<Result<void>> deleteBySessionId(std::string sessionId);
    QCoro::Task<Result<void>> setShareStatus(std::string sessionId, std::string status,
                                             std::optional<std::string> terminalReason);
    /// A placeholder row while the session's data is unknown; an existing row only takes the
    /// code, the creator and (when given) the token. One statement: overlapping calls both
    /// succeed.
    QCoro::Task<Result<void>> upsertPointerOnly(std::string code, std::string sessionName,
                                                std::string sessionId,
                                                std::optional<std::string> shareToken,
                                                std::optional<std::string> sourceCreator);
    /// The full write; keeps `imported_at`, `share_status` and `terminal_reason` of a known row.
    QCoro::Task<Result<void>> upsertWithData(ImportedSessionData data);
    /// All rows, newest `imported_at` first.
    Stream<std::vector<DbImportedSession>> watchAll();
    /// The session's row as a list of at most one.
    Stream<std::vector<DbImportedSession>> watchBySessionId(std::string sessionId);
    QCoro::Task<Result<void>> clearAll();

private:
    QCoro::Task<Result<void>> upsertKeeping(ImportedSessionTableCompanion record,
                                            std::vector<std::string_view> updated);
    QCoro::Task<Result<void>> updateBySessionId(std::string sessionId,
                                                ImportedSessionTableCompanion record);

    ZavroDb &m_db;
};

} // namespace zavro
