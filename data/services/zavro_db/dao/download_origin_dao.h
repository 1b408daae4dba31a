#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/sql_value.h"
#include "data/services/zavro_db/table_description.h"
#include "domain/models/download/download_records.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class DbExecutor;

const TableDescription &downloadOriginTableDescription();
const TableDescription &downloadStateTableDescription();

/// A session's download origin. Times are whole milliseconds since the epoch.
struct DbDownloadOrigin
{
    std::string sessionId;
    std::string origin;
    std::int64_t markedAt = 0;
    std::optional<std::int64_t> evictedAt;

    static Result<DbDownloadOrigin> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbDownloadOrigin> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbDownloadOrigin &) const = default;
};

struct DownloadOriginTableCompanion
{
    ColumnSlot<std::string> sessionId;
    ColumnSlot<std::string> origin;
    ColumnSlot<std::int64_t> markedAt;
    ColumnSlot<std::optional<std::int64_t>> evictedAt;

    Result<ColumnValues> toColumns() const;
};

/// The download state of one video. Its users work on the table directly.
struct DbDownloadState
{
    std::string mediaId;
    std::string sessionId;
    std::string status;
    double progress = 0.0;
    /// Column total_bytes: it holds the bytes downloaded so far (the progress knows no total),
    /// and what is stored on disk is reckoned from it.
    std::int64_t downloadedBytesInTotalBytes = 0;
    std::int64_t downloadedBytes = 0;
    std::optional<DbDateTime> updatedAt;

    static Result<DbDownloadState> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbDownloadState> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbDownloadState &) const = default;
};

struct DownloadStateTableCompanion
{
    ColumnSlot<std::string> mediaId;
    ColumnSlot<std::string> sessionId;
    ColumnSlot<std::string> status;
    ColumnSlot<double> progress;
    /// Column total_bytes; see DbDownloadState.
    ColumnSlot<std::int64_t> downloadedBytesInTotalBytes;
    ColumnSlot<std::int64_t> downloadedBytes;
    ColumnSlot<std::optional<DbDateTime>> updatedAt;

    Result<ColumnValues> toColumns() const;
};

/// Access object of `download_origin_v1`. Built over the database or over an open transaction.
/// Main thread only.
class DownloadOriginDao
{
public:
    explicit DownloadOriginDao(DbExecutor &db);

    /// Records that the session is marked for download, now. A new row takes the origin. An
    /// existing row is revived (evicted_at cleared, marked_at refreshed); an evicted row takes the
    /// new origin, a kept one keeps its origin except that a manual mark always wins over auto,
    /// so the storage budget never evicts what the user pinned. One statement: overlapping calls
    /// both succeed.
    QCoro::Task<Result<void>> recordOrigin(DownloadOrigin origin, std::string sessionId);
    QCoro::Task<Result<std::optional<DbDownloadOrigin>>> findBySession(std::string sessionId);
    QCoro::Task<Result<void>> deleteForSession(std::string sessionId);
    /// Every origin row; built over a transaction, with the rest of the transaction.
    QCoro::Task<Result<void>> deleteAll();
    /// Every `download_state_v2` row, which lives beside the origins.
    QCoro::Task<Result<void>> deleteAllStates();
    /// Sets evicted_at (milliseconds since the epoch); without a row nothing happens.
    QCoro::Task<Result<void>> markEvicted(std::string sessionId, std::int64_t at);
    /// Automatic, kept downloads whose session has video rows, all completed; oldest mark first.
    QCoro::Task<Result<std::vector<DbDownloadOrigin>>> evictableOrderedByMarkedAt();

private:
    DbExecutor &m_db;
};

} // namespace zavro
