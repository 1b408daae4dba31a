#include "data/services/zavro_db/dao/download_origin_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/download_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace zavro {

namespace {

std::int64_t nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A revived evicted row takes the new origin; a kept row keeps its own, except that a manual
// mark replaces auto. SET expressions read the row as it was before the update.
constexpr const char *recordOriginSql =
    "INSERT INTO download_origin_v1 (session_id, origin, marked_at, evicted_at) "
    "VALUES (?, ?, ?, NULL) ON CONFLICT (session_id) DO UPDATE SET "
    "origin = CASE WHEN evicted_at IS NOT NULL THEN excluded.origin "
    "WHEN excluded.origin = 'manual' THEN 'manual' ELSE origin END, "
    "marked_at = excluded.marked_at, evicted_at = NULL";

const TypedTable &originTable()
{
    static const TypedTable typed(downloadOriginTable, "DownloadOriginTableCompanion");
    return typed;
}

} // namespace

const TableDescription &downloadOriginTableDescription()
{
    return originTable().description();
}

const TableDescription &downloadStateTableDescription()
{
    static const TypedTable typed(downloadStateTable, "DownloadStateTableCompanion");
    return typed.description();
}

Result<DbDownloadOrigin> DbDownloadOrigin::fromRow(const SqlRow &row)
{
    auto sessionId = readColumn<std::string>(row, "session_id", readSqlText);
    auto origin = readColumn<std::string>(row, "origin", readSqlText);
    auto markedAt = readColumn<std::int64_t>(row, "marked_at", readSqlInteger);
    auto evictedAt = readOptionalColumn<std::int64_t>(row, "evicted_at", readSqlInteger);
    for (const Failure *failure :
         {sessionId ? nullptr : &sessionId.failure(), origin ? nullptr : &origin.failure(),
          markedAt ? nullptr : &markedAt.failure(), evictedAt ? nullptr : &evictedAt.failure()}) {
        if (failure)
            return *failure;
    }
    return DbDownloadOrigin{*sessionId, *origin, *markedAt, *evictedAt};
}

std::string DbDownloadOrigin::toString() const
{
    return RecordText("DbDownloadOrigin")
        .field("sessionId", sessionId)
        .field("origin", origin)
        .field("markedAt", markedAt)
        .field("evictedAt", evictedAt)
        .text();
}

Result<ColumnValues> DownloadOriginTableCompanion::toColumns() const
{
    ColumnValues columns;
    for (auto put :
         {putColumn(columns, "session_id", sessionId), putColumn(columns, "origin", origin),
          putColumn(columns, "marked_at", markedAt), putColumn(columns, "evicted_at", evictedAt)}) {
        if (!put)
            return put.failure();
    }
    return columns;
}

Result<DbDownloadState> DbDownloadState::fromRow(const SqlRow &row)
{
    auto mediaId = readColumn<std::string>(row, "media_id", readSqlText);
    auto sessionId = readColumn<std::string>(row, "session_id", readSqlText);
    auto status = readColumn<std::string>(row, "status", readSqlText);
    auto progress = readColumn<double>(row, "progress", readSqlReal);
    auto totalBytes = readColumn<std::int64_t>(row, "total_bytes", readSqlInteger);
    auto downloadedBytes = readColumn<std::int64_t>(row, "downloaded_bytes", readSqlInteger);
    auto updatedAt = readOptionalColumn<DbDateTime>(row, "updated_at", readSqlDateTime);
    for (const Failure *failure :
         {mediaId ? nullptr : &mediaId.failure(), sessionId ? nullptr : &sessionId.failure(),
          status ? nullptr : &status.failure(), progress ? nullptr : &progress.failure(),
          totalBytes ? nullptr : &totalBytes.failure(),
          downloadedBytes ? nullptr : &downloadedBytes.failure(),
          updatedAt ? nullptr : &updatedAt.failure()}) {
        if (failure)
            return *failure;
    }
    return DbDownloadState{*mediaId,    *sessionId,       *status,   *progress,
                           *totalBytes, *downloadedBytes, *updatedAt};
}

std::string DbDownloadState::toString() const
{
    return RecordText("DbDownloadState")
        .field("mediaId", mediaId)
        .field("sessionId", sessionId)
        .field("status", status)
        .field("progress", progress)
        .field("downloadedBytesInTotalBytes", downloadedBytesInTotalBytes)
        .field("downloadedBytes", downloadedBytes)
        .field("updatedAt", updatedAt)
        .text();
}

Result<ColumnValues> DownloadStateTableCompanion::toColumns() const
{
    ColumnValues columns;
    for (auto put :
         {putColumn(columns, "media_id", mediaId), putColumn(columns, "session_id", sessionId),
          putColumn(columns, "status", status), putColumn(columns, "progress", progress),
          putColumn(columns, "total_bytes", downloadedBytesInTotalBytes),
          putColumn(columns, "downloaded_bytes", downloadedBytes),
          putColumn(columns, "updated_at", updatedAt)}) {
        if (!put)
            return put.failure();
    }
    return columns;
}

DownloadOriginDao::DownloadOriginDao(DbExecutor &db) : m_db(db) {}

QCoro::Task<Result<void>> DownloadOriginDao::recordOrigin(DownloadOrigin origin,
                                                          std::string sessionId)
{
    const std::string word = origin == DownloadOrigin::Auto ? "auto" : "manual";
    SqlArgs args{sessionId, word, nowMilliseconds()};
    const std::string sql = recordOriginSql;
    auto written = co_await m_db.customStatement(sql, args);
    if (!written)
        co_return written.failure();
    m_db.markTablesUpdated({"download_origin_v1"});
    co_return Result<void>();
}

QCoro::Task<Result<std::optional<DbDownloadOrigin>>>
DownloadOriginDao::findBySession(std::string sessionId)
{
    std::function<Result<DbDownloadOrigin>(const SqlRow &)> read = &DbDownloadOrigin::fromRow;
    const std::string sql = "SELECT * FROM download_origin_v1 WHERE session_id = ?";
    const SqlArgs args{sessionId};
    co_return co_await m_db.selectOptional<DbDownloadOrigin>(sql, args, read);
}

QCoro::Task<Result<void>> DownloadOriginDao::deleteForSession(std::string sessionId)
{
    return originTable().deleteWhere(m_db, "session_id = ?", {sessionId});
}

QCoro::Task<Result<void>> DownloadOriginDao::markEvicted(std::string sessionId, std::int64_t at)
{
    DownloadOriginTableCompanion record;
    record.evictedAt = std::optional<std::int64_t>{at};
    return originTable().updateWhere(m_db, record.toColumns(), "session_id = ?", {sessionId});
}

QCoro::Task<Result<std::vector<DbDownloadOrigin>>> DownloadOriginDao::evictableOrderedByMarkedAt()
{
    std::function<Result<DbDownloadOrigin>(const SqlRow &)> read = &DbDownloadOrigin::fromRow;
    const std::string sql =
        "SELECT o.* FROM download_origin_v1 o WHERE o.origin = 'auto' AND o.evicted_at IS NULL "
        "AND EXISTS (SELECT s.media_id FROM download_state_v2 s WHERE s.session_id = o.session_id) "
        "AND NOT EXISTS (SELECT s.media_id FROM download_state_v2 s "
        "WHERE s.session_id = o.session_id AND s.status <> 'completed') "
        "ORDER BY o.marked_at ASC";
    const SqlArgs args;
    co_return co_await m_db.select<DbDownloadOrigin>(sql, args, read);
}

namespace {

const auto dbDownloadOriginFields = [](auto &r, auto &v) {
    v.field("sessionId", r.sessionId)
        .field("origin", r.origin)
        .field("markedAt", r.markedAt)
        .field("evictedAt", r.evictedAt);
};

} // namespace

ZAVRO_RECORD_JSON_FORMS(DbDownloadOrigin, dbDownloadOriginFields)

namespace {

const auto dbDownloadStateFields = [](auto &r, auto &v) {
    v.field("mediaId", r.mediaId)
        .field("sessionId", r.sessionId)
        .field("status", r.status)
        .field("progress", r.progress)
        .field("totalBytes", r.downloadedBytesInTotalBytes)
        .field("downloadedBytes", r.downloadedBytes)
        .field("updatedAt", r.updatedAt);
};

} // namespace

ZAVRO_RECORD_JSON_FORMS(DbDownloadState, dbDownloadStateFields)

} // namespace zavro
