#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "domain/features/sharing/session_share_models.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

struct TableDescription;
class ZavroDb;

/// A session share the user created and the state of its registration at the cloud. The token
/// opens the shared session, so every text form masks it.
struct DbPendingSessionShare
{
    std::string token;
    std::optional<std::string> shareId;
    std::string shortCode;
    std::string sessionId;
    std::string audience;
    std::string expiresPreset;
    std::string status;
    std::int64_t attempts = 0;
    std::optional<DbDateTime> lastAttemptAt;
    std::optional<std::string> lastError;
    DbDateTime createdAt;

    static Result<DbPendingSessionShare> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbPendingSessionShare> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbPendingSessionShare &) const = default;
};

struct PendingSessionShareTableCompanion
{
    ColumnSlot<std::int64_t> rowid;
    ColumnSlot<std::string> token;
    ColumnSlot<std::optional<std::string>> shareId;
    ColumnSlot<std::string> shortCode;
    ColumnSlot<std::string> sessionId;
    ColumnSlot<std::string> audience;
    ColumnSlot<std::string> expiresPreset;
    ColumnSlot<std::string> status;
    ColumnSlot<std::int64_t> attempts;
    ColumnSlot<std::optional<DbDateTime>> lastAttemptAt;
    ColumnSlot<std::optional<std::string>> lastError;
    ColumnSlot<DbDateTime> createdAt;

    Result<ColumnValues> toColumns() const;
};

const TableDescription &pendingSessionShareDescription();

/// The outbox of session shares and, once registered, the session's share history. Main thread.
class PendingSessionShareDao
{
public:
    explicit PendingSessionShareDao(ZavroDb &db) : m_db(db) {}

    /// Insert-or-update on the token; a new row is "pending" with no attempts.
    QCoro::Task<Result<void>> enqueue(std::string token, std::string shortCode,
                                      std::string sessionId, SessionShareAudience audience,
                                      SessionShareExpiresPreset expiresPreset);
    /// One more attempt at `at` (now when none is given; the outbox passes its own clock).
    QCoro::Task<Result<void>> markAttempt(std::string token, std::string errorText,
                                          std::optional<DbDateTime> at = std::nullopt);
    QCoro::Task<Result<void>> markFailed(std::string token,
                                         std::string errorText = "token_payload_mismatch");
    QCoro::Task<Result<void>> markRegistered(std::string token);
    QCoro::Task<Result<void>> markRevoked(std::string token, std::string cloudStatus);
    /// The "pending" rows, oldest first.
    QCoro::Task<Result<std::vector<DbPendingSessionShare>>> pending();
    QCoro::Task<Result<void>> setShortCode(std::string token, std::string shortCode);
    QCoro::Task<Result<void>> setShareId(std::string token, std::string shareId);
    /// The session's shares, newest first.
    Stream<std::vector<DbPendingSessionShare>> watchForSession(std::string sessionId);

private:
    QCoro::Task<Result<void>> updateRow(std::string token,
                                        PendingSessionShareTableCompanion record);

    ZavroDb &m_db;
};

} // namespace zavro
