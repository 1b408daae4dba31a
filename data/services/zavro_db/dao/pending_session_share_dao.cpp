#include "data/services/zavro_db/dao/pending_session_share_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/sharing_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const TypedTable &pendingSessionShareDaoTable()
{
    static const TypedTable typed(pendingSessionShareTable, "PendingSessionShareTableCompanion");
    return typed;
}

} // namespace

const TableDescription &pendingSessionShareDescription()
{
    return pendingSessionShareDaoTable().description();
}

QCoro::Task<Result<void>> PendingSessionShareDao::enqueue(std::string token, std::string shortCode,
                                                          std::string sessionId,
                                                          SessionShareAudience audience,
                                                          SessionShareExpiresPreset expiresPreset)
{
    PendingSessionShareTableCompanion record;
    record.token = std::move(token);
    record.shortCode = std::move(shortCode);
    record.sessionId = std::move(sessionId);
    // The outbox stores the wire words: "viewer" / "opponent" and "default" / "unlimited".
    record.audience = std::string(sessionShareAudienceWire(audience));
    record.expiresPreset = std::string(sessionShareExpiresPresetWire(expiresPreset));
    record.createdAt = dbUtcNow();
    return pendingSessionShareDaoTable().upsertOn(m_db, record.toColumns(), {"token"});
}

QCoro::Task<Result<void>> PendingSessionShareDao::markAttempt(std::string token,
                                                              std::string errorText,
                                                              std::optional<DbDateTime> at)
{
    auto now = toSqlValue(at.value_or(dbUtcNow()));
    if (!now)
        co_return now.failure();
    SqlArgs args{std::move(now).value(), toSqlValue(errorText), toSqlValue(token)};
    const auto done = co_await m_db.customStatement(
        "UPDATE pending_session_shares_v1 SET attempts = attempts + 1, last_attempt_at = ?, "
        "last_error = ? WHERE token = ?",
        std::move(args));
    if (!done)
        co_return done.failure();
    m_db.markTablesUpdated({std::string(pendingSessionShareDaoTable().name())});
    co_return Result<void>{};
}

QCoro::Task<Result<void>>
PendingSessionShareDao::updateRow(std::string token, PendingSessionShareTableCompanion record)
{
    return pendingSessionShareDaoTable().updateWhere(m_db, record.toColumns(), "\"token\" = ?",
                                                     {toSqlValue(token)});
}

QCoro::Task<Result<void>> PendingSessionShareDao::markFailed(std::string token,
                                                             std::string errorText)
{
    PendingSessionShareTableCompanion record;
    record.status = std::string("failed");
    record.lastError = std::optional<std::string>(std::move(errorText));
    co_return co_await updateRow(std::move(token), std::move(record));
}

QCoro::Task<Result<void>> PendingSessionShareDao::markRegistered(std::string token)
{
    PendingSessionShareTableCompanion record;
    record.status = std::string("registered");
    co_return co_await updateRow(std::move(token), std::move(record));
}

QCoro::Task<Result<void>> PendingSessionShareDao::markRevoked(std::string token,
                                                              std::string cloudStatus)
{
    PendingSessionShareTableCompanion record;
    record.status = std::string("revoked");
    record.lastError = std::optional<std::string>(std::move(cloudStatus));
    co_return co_await updateRow(std::move(token), std::move(record));
}

QCoro::Task<Result<std::vector<DbPendingSessionShare>>> PendingSessionShareDao::pending()
{
    std::string sql = "SELECT * FROM \"pending_session_shares_v1\" WHERE \"status\" = ? "
                      "ORDER BY \"created_at\" ASC, rowid ASC";
    SqlArgs args{toSqlValue(std::string("pending"))};
    co_return co_await m_db.select<DbPendingSessionShare>(std::move(sql), std::move(args),
                                                          &DbPendingSessionShare::fromRow);
}

QCoro::Task<Result<void>> PendingSessionShareDao::setShortCode(std::string token,
                                                               std::string shortCode)
{
    PendingSessionShareTableCompanion record;
    record.shortCode = std::move(shortCode);
    co_return co_await updateRow(std::move(token), std::move(record));
}

QCoro::Task<Result<void>> PendingSessionShareDao::setShareId(std::string token, std::string shareId)
{
    PendingSessionShareTableCompanion record;
    record.shareId = std::optional<std::string>(std::move(shareId));
    co_return co_await updateRow(std::move(token), std::move(record));
}

Stream<std::vector<DbPendingSessionShare>>
PendingSessionShareDao::watchForSession(std::string sessionId)
{
    return m_db.watch<DbPendingSessionShare>(
        "SELECT * FROM \"pending_session_shares_v1\" WHERE \"session_id\" = ? "
        "ORDER BY \"created_at\" DESC, rowid DESC",
        {toSqlValue(sessionId)}, {std::string(pendingSessionShareDaoTable().name())},
        &DbPendingSessionShare::fromRow);
}

namespace {

const auto dbPendingSessionShareFields = [](auto &r, auto &v) {
    v.secret("token", r.token)
        .field("shareId", r.shareId)
        .field("shortCode", r.shortCode)
        .field("sessionId", r.sessionId)
        .field("audience", r.audience)
        .field("expiresPreset", r.expiresPreset)
        .field("status", r.status)
        .field("attempts", r.attempts)
        .field("lastAttemptAt", r.lastAttemptAt)
        .field("lastError", r.lastError)
        .field("createdAt", r.createdAt);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbPendingSessionShare, dbPendingSessionShareFields)

Result<ColumnValues> PendingSessionShareTableCompanion::toColumns() const
{
    return pendingSessionShareDaoTable().columnsOf(*this, dbPendingSessionShareFields);
}

} // namespace zavro
