#pragma once

#include "core/result/result.h"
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

/// A short link of a shared scene that the short-link service has not accepted yet.
struct DbPendingShortLink
{
    std::string code;
    std::string longUrl;
    DbDateTime createdAt;
    std::int64_t attempts = 0;
    std::optional<DbDateTime> lastAttemptAt;
    std::optional<std::string> lastError;

    static Result<DbPendingShortLink> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbPendingShortLink> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbPendingShortLink &) const = default;
};

struct PendingShortLinkTableCompanion
{
    ColumnSlot<std::int64_t> rowid;
    ColumnSlot<std::string> code;
    ColumnSlot<std::string> longUrl;
    ColumnSlot<DbDateTime> createdAt;
    ColumnSlot<std::int64_t> attempts;
    ColumnSlot<std::optional<DbDateTime>> lastAttemptAt;
    ColumnSlot<std::optional<std::string>> lastError;

    Result<ColumnValues> toColumns() const;
};

const TableDescription &pendingShortLinkDescription();

/// The outbox of short links still to register. Built over the database; main thread only.
class PendingShortLinkDao
{
public:
    explicit PendingShortLinkDao(ZavroDb &db) : m_db(db) {}

    /// Every row, in storage order.
    QCoro::Task<Result<std::vector<DbPendingShortLink>>> all();
    /// Sets the code's URL and enqueue time; a code already pending keeps its attempt history.
    QCoro::Task<Result<void>> enqueue(std::string code, std::string longUrl);
    QCoro::Task<Result<void>> markAttempt(std::string code, std::string errorText);
    QCoro::Task<Result<void>> remove(std::string code);

private:
    ZavroDb &m_db;
};

} // namespace zavro
