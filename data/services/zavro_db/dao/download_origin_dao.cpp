/*
 * Records for each session how its download came about, and finds the sessions whose downloads may
 * be evicted. Recording inserts a row or renews the existing one. Eviction only stamps that row,
 * so a later recording can tell a revived session from one that was kept. The evictable query
 * combines these rows with the per-media download states, which this code otherwise only clears
 * and converts.
 */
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

// Wall-clock time since the epoch. It follows changes to the system clock, so later calls are not
// guaranteed to return larger values.
std::int64_t nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A revived evicted row takes the new origin; a kept row keeps its own, so that an automatic
// download the user marks again stays evictable. SET expressions read the row as it was before
// the update.
constexpr const char *recordOriginSql =
    "INSERT INTO download_origin_v1 (session_id, origin, marked_at, evicted_at) "
    "VALUES (?, ?, ?, NULL) ON CONFLICT (session_id) DO UPDATE SET "
    "origin = CASE WHEN evicted_at IS NOT NULL THEN excluded.origin ELSE origin END, "
    "marked_at = excluded.marked_at, evicted_at = NULL";

const TypedTable &originTable()
{
    static const TypedTable typed(downloadOriginTable, "DownloadOriginTableCompanion");
    return typed;
}

} // namespace

// Built on the first call and valid for the process, like the table it comes from.
const TableDescription &downloadOriginTableDescription()
{
    return originTable().description();
}

namespace {

const TypedTable &stateTable()
{
    static const TypedTable typed(downloadStateTable, "DownloadStateTableCompanion");
    return typed;
}

} // namespace

const TableDescription &downloadStateTableDescription()
{
    return stateTable().description();
}

DownloadOriginDao::DownloadOriginDao(DbExecutor &db) : m_db(db) {}

QCoro::Task<Result<void>> DownloadOriginDao::recordOrigin(DownloadOrigin origin,
                                                          std::string sessionId)
{
    const std::string word{downloadOriginName(origin)};
    // Follows the three placeholders in order; evicted_at is a literal NULL in the statement. The
    // time is renewed for existing rows as well, so marking a session again moves it towards the
    // end of the eviction order.
    SqlArgs args{sessionId, word, nowMilliseconds()};
    const std::string sql = recordOriginSql;
    auto written = co_await m_db.customStatement(sql, args);
    if (!written)
        co_return written.failure();
    // The write is raw SQL, so the changed table is named here by hand. This comes after the
    // failure check, so a failed write reports no change.
    m_db.markTablesUpdated({"download_origin_v1"});
    co_return Result<void>();
}

// Evicted rows are returned as well; evictedAt tells them apart. An unknown session gives an empty
// optional.
QCoro::Task<Result<std::optional<DbDownloadOrigin>>>
DownloadOriginDao::findBySession(std::string sessionId)
{
    std::function<Result<DbDownloadOrigin>(const SqlRow &)> read = &DbDownloadOrigin::fromRow;
    const std::string sql = "SELECT * FROM download_origin_v1 WHERE session_id = ?";
    const SqlArgs args{sessionId};
    co_return co_await m_db.selectOptional<DbDownloadOrigin>(sql, args, read);
}

// Not a coroutine: it passes on the task of the typed table. Only the origin row goes; the
// session's download states stay.
QCoro::Task<Result<void>> DownloadOriginDao::deleteForSession(std::string sessionId)
{
    return originTable().deleteWhere(m_db, "session_id = ?", {sessionId});
}

// Without a condition the delete covers every origin row, evicted ones included.
QCoro::Task<Result<void>> DownloadOriginDao::deleteAll()
{
    return originTable().deleteWhere(m_db);
}

// Clears the per-media states only; the origins are left to deleteAll.
QCoro::Task<Result<void>> DownloadOriginDao::deleteAllStates()
{
    return stateTable().deleteWhere(m_db);
}

QCoro::Task<Result<void>> DownloadOriginDao::markEvicted(std::string sessionId, std::int64_t at)
{
    // Only evictedAt is set, so the row keeps its origin and mark time. Deleting the row instead
    // would lose the marker that lets recordOrigin replace the origin.
    DownloadOriginTableCompanion record;
    record.evictedAt = std::optional<std::int64_t>{at};
    return originTable().updateWhere(m_db, record.toColumns(), "session_id = ?", {sessionId});
}

QCoro::Task<Result<std::vector<DbDownloadOrigin>>> DownloadOriginDao::evictableOrderedByMarkedAt()
{
    std::function<Result<DbDownloadOrigin>(const SqlRow &)> read = &DbDownloadOrigin::fromRow;
    // A session qualifies when it has at least one state row and all of them are completed. With
    // three media, two completed and one not, it is left out until the third completes. The EXISTS
    // part is needed because a session without any state rows would pass the NOT EXISTS test. The
    // session marked longest ago comes first.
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

// Serves the row struct and the companion alike, so both need members with these names.
const auto dbDownloadOriginFields = [](auto &r, auto &v) {
    v.field("sessionId", r.sessionId)
        .field("origin", r.origin)
        .field("markedAt", r.markedAt)
        .field("evictedAt", r.evictedAt);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbDownloadOrigin, dbDownloadOriginFields)

Result<ColumnValues> DownloadOriginTableCompanion::toColumns() const
{
    return originTable().columnsOf(*this, dbDownloadOriginFields);
}

namespace {

// The key totalBytes is paired with a member of another name. JSON, row reading and the
// companion's columns all go through this list, so changing the key affects all three.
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

// Covers the JSON forms only; reading a row and the text form are written out below.
ZAVRO_RECORD_JSON_FORMS(DbDownloadState, dbDownloadStateFields)

Result<DbDownloadState> DbDownloadState::fromRow(const SqlRow &row)
{
    return readRecordRow<DbDownloadState>(row, dbDownloadStateFields);
}

// The text form names the byte total by its field, where the JSON form uses the column's name.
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

// Uses the same list as the row reader, so written and read columns stay in step.
Result<ColumnValues> DownloadStateTableCompanion::toColumns() const
{
    return stateTable().columnsOf(*this, dbDownloadStateFields);
}

} // namespace zavro
