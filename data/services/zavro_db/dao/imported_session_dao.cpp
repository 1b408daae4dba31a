#include "data/services/zavro_db/dao/imported_session_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/sharing_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

namespace {

const TypedTable &importedSessionDaoTable()
{
    static const TypedTable typed(importedSessionTable, "ImportedSessionTableCompanion");
    return typed;
}

DbDateTime epoch()
{
    return DbDateTime::utc(DbInstant{});
}

} // namespace

const TableDescription &importedSessionDescription()
{
    return importedSessionDaoTable().description();
}

QCoro::Task<Result<std::vector<DbImportedSession>>> ImportedSessionDao::activeShareImports()
{
    std::string sql = "SELECT * FROM \"imported_sessions_v1\" WHERE \"share_token\" IS NOT NULL "
                      "AND \"share_status\" = ? AND \"terminal_reason\" IS NULL";
    SqlArgs args{toSqlValue(std::string("active"))};
    co_return co_await m_db.select<DbImportedSession>(std::move(sql), std::move(args),
                                                      &DbImportedSession::fromRow);
}

QCoro::Task<Result<std::optional<DbImportedSession>>>
ImportedSessionDao::findBySessionId(std::string sessionId)
{
    std::string sql = "SELECT * FROM \"imported_sessions_v1\" WHERE \"session_id\" = ?";
    SqlArgs args{toSqlValue(sessionId)};
    return m_db.selectOptional<DbImportedSession>(std::move(sql), std::move(args),
                                                  &DbImportedSession::fromRow);
}

QCoro::Task<Result<void>> ImportedSessionDao::markShareChecked(std::string sessionId,
                                                               std::optional<DbDateTime> at)
{
    ImportedSessionTableCompanion record;
    record.lastCheckedAt = std::optional<DbDateTime>(at.value_or(dbUtcNow()));
    co_return co_await updateBySessionId(std::move(sessionId), std::move(record));
}

QCoro::Task<Result<std::vector<DbImportedSession>>> ImportedSessionDao::metadataPointers()
{
    std::string sql = "SELECT * FROM \"imported_sessions_v1\" WHERE \"share_token\" IS NULL "
                      "AND \"videos_json\" = ?";
    SqlArgs args{toSqlValue(std::string("[]"))};
    auto rows = co_await m_db.select<DbImportedSession>(std::move(sql), std::move(args),
                                                        &DbImportedSession::fromRow);
    if (!rows)
        co_return rows;
    std::erase_if(rows.value(), [](const DbImportedSession &row) {
        return !(row.lastMetadataRefreshAt.instant == DbInstant{});
    });
    co_return rows;
}

QCoro::Task<Result<void>> ImportedSessionDao::deleteBySessionId(std::string sessionId)
{
    std::string where = "\"session_id\" = ?";
    SqlArgs args{toSqlValue(sessionId)};
    auto removal = importedSessionDaoTable().deleteWhere(m_db, std::move(where), std::move(args));
    co_return co_await std::move(removal);
}

QCoro::Task<Result<void>>
ImportedSessionDao::setShareStatus(std::string sessionId, std::string status,
                                   std::optional<std::string> terminalReason)
{
    ImportedSessionTableCompanion record;
    record.shareStatus = std::move(status);
    if (terminalReason)
        record.terminalReason = std::optional<std::string>(std::move(terminalReason));
    co_return co_await updateBySessionId(std::move(sessionId), std::move(record));
}

QCoro::Task<Result<void>>
ImportedSessionDao::updateBySessionId(std::string sessionId, ImportedSessionTableCompanion record)
{
    return importedSessionDaoTable().updateWhere(m_db, record.toColumns(), "\"session_id\" = ?",
                                                 {toSqlValue(sessionId)});
}

QCoro::Task<Result<void>> ImportedSessionDao::upsertKeeping(ImportedSessionTableCompanion record,
                                                            std::vector<std::string_view> updated)
{
    return importedSessionDaoTable().upsertUpdating(m_db, record.toColumns(), {"session_id"},
                                                    updated);
}

QCoro::Task<Result<void>>
ImportedSessionDao::upsertPointerOnly(std::string code, std::string sessionName,
                                      std::string sessionId, std::optional<std::string> shareToken,
                                      std::optional<std::string> sourceCreator)
{
    const auto now = dbUtcNow();
    ImportedSessionTableCompanion record;
    record.sessionId = std::move(sessionId);
    record.code = std::move(code);
    record.sourceCreator = std::move(sourceCreator);
    record.importedAt = now;
    record.sessionDate = now;
    record.lastMetadataRefreshAt = epoch();
    record.metadataUpdatedAt = epoch();
    record.sessionName = std::move(sessionName);
    record.sport = std::string();
    record.videosJson = std::string("[]");
    std::vector<std::string_view> updated{"code", "source_creator"};
    if (shareToken) {
        record.shareToken = std::optional<std::string>(std::move(shareToken));
        updated.push_back("share_token");
    }
    co_return co_await upsertKeeping(std::move(record), std::move(updated));
}

QCoro::Task<Result<void>> ImportedSessionDao::upsertWithData(ImportedSessionData data)
{
    ImportedSessionTableCompanion record;
    record.sessionId = std::move(data.sessionId);
    record.code = std::move(data.code);
    record.sourceCreator = std::move(data.sourceCreator);
    const auto writtenAt = data.writtenAt.value_or(dbUtcNow());
    record.importedAt = writtenAt;
    record.lastMetadataRefreshAt = data.lastMetadataRefreshAt;
    record.sessionName = std::move(data.sessionName);
    record.sessionDate = data.sessionDate;
    record.sport = std::move(data.sport);
    record.homeEntityId = std::move(data.homeEntityId);
    record.homeEntityName = std::move(data.homeEntityName);
    record.awayEntityId = std::move(data.awayEntityId);
    record.awayEntityName = std::move(data.awayEntityName);
    record.recorderId = std::move(data.recorderId);
    record.metadataUpdatedAt = data.metadataUpdatedAt;
    record.videosJson = std::move(data.videosJson);
    std::vector<std::string_view> updated{"code",
                                          "source_creator",
                                          "last_metadata_refresh_at",
                                          "session_name",
                                          "session_date",
                                          "sport",
                                          "home_entity_id",
                                          "home_entity_name",
                                          "away_entity_id",
                                          "away_entity_name",
                                          "recorder_id",
                                          "metadata_updated_at",
                                          "videos_json"};
    if (data.eventsJson) {
        record.eventsJson = std::move(*data.eventsJson);
        updated.push_back("events_json");
    }
    if (data.lastRevision) {
        record.lastRevision = std::optional<std::string>(std::move(data.lastRevision));
        updated.push_back("last_revision");
    }
    if (data.shareToken) {
        const auto now = std::optional<DbDateTime>(writtenAt);
        record.shareToken = std::optional<std::string>(std::move(data.shareToken));
        record.lastSuccessAt = now;
        record.lastCheckedAt = now;
        updated.insert(updated.end(), {"share_token", "last_success_at", "last_checked_at"});
    }
    co_return co_await upsertKeeping(std::move(record), std::move(updated));
}

Stream<std::vector<DbImportedSession>> ImportedSessionDao::watchAll()
{
    return m_db.watch<DbImportedSession>(
        "SELECT * FROM \"imported_sessions_v1\" ORDER BY \"imported_at\" DESC, rowid DESC", {},
        {std::string(importedSessionDaoTable().name())}, &DbImportedSession::fromRow);
}

Stream<std::vector<DbImportedSession>> ImportedSessionDao::watchBySessionId(std::string sessionId)
{
    return m_db.watch<DbImportedSession>(
        "SELECT * FROM \"imported_sessions_v1\" WHERE \"session_id\" = ?", {toSqlValue(sessionId)},
        {std::string(importedSessionDaoTable().name())}, &DbImportedSession::fromRow);
}

QCoro::Task<Result<void>> ImportedSessionDao::clearAll()
{
    return importedSessionDaoTable().deleteWhere(m_db);
}

namespace {

const auto dbImportedSessionFields = [](auto &r, auto &v) {
    v.field("sessionId", r.sessionId)
        .field("code", r.code)
        .field("sourceCreator", r.sourceCreator)
        .field("importedAt", r.importedAt)
        .field("lastMetadataRefreshAt", r.lastMetadataRefreshAt)
        .field("sessionName", r.sessionName)
        .field("sessionDate", r.sessionDate)
        .field("sport", r.sport)
        .field("homeEntityId", r.homeEntityId)
        .field("homeEntityName", r.homeEntityName)
        .field("awayEntityId", r.awayEntityId)
        .field("awayEntityName", r.awayEntityName)
        .field("recorderId", r.recorderId)
        .field("metadataUpdatedAt", r.metadataUpdatedAt)
        .field("videosJson", r.videosJson)
        .secret("shareToken", r.shareToken)
        .field("eventsJson", r.eventsJson)
        .field("shareStatus", r.shareStatus)
        .field("lastRevision", r.lastRevision)
        .field("lastSuccessAt", r.lastSuccessAt)
        .field("lastCheckedAt", r.lastCheckedAt)
        .field("terminalReason", r.terminalReason);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbImportedSession, dbImportedSessionFields)

Result<ColumnValues> ImportedSessionTableCompanion::toColumns() const
{
    return importedSessionDaoTable().columnsOf(*this, dbImportedSessionFields);
}

} // namespace zavro
