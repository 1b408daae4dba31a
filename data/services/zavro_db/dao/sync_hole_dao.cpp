/*
 * Tracks holes, changes identified by an hlc and a document id, per remote peer and org scope in
 * `sync_holes`. Recording a hole inserts it or raises its retry count, resolving deletes it, and
 * moving hands the holes of peers with a common id prefix to another peer. Paging walks a peer's
 * holes in key order and keeps its position in `sync_peers`, so successive calls continue where
 * the last one stopped. Work of several statements goes through `m_db.run` inside one savepoint,
 * together with the set of tables it writes.
 */
#include "data/services/zavro_db/dao/sync_hole_dao.h"

#include "data/services/zavro_db/dao/connection_savepoint.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/zavro_db.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <unordered_set>

namespace zavro {

namespace {

// These sets tell `run` which tables a piece of work writes. Paging only reads `sync_holes` and
// stores its cursor in `sync_peers`, so it names the latter alone.
const TableSet holeWrites{"sync_holes"};
const TableSet pageWrites{"sync_peers"};

DbDateTime utcNow()
{
    const auto now =
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    return DbDateTime::utc(DbInstant{now.time_since_epoch()});
}

std::string holeChangeKey(const SyncHole &hole)
{
    std::string key = hole.hlc;
    // The zero byte keeps the two parts apart. Without it, "ab" with "c" and "a" with "bc" would
    // give the same key, and one of the two holes would be dropped as a duplicate.
    key.push_back('\0');
    key += hole.documentId;
    return key;
}

/// The holes with each change key once, in first-seen order.
std::vector<SyncHole> distinctHoles(const std::vector<SyncHole> &holes)
{
    std::unordered_set<std::string> seen;
    std::vector<SyncHole> distinct;
    for (const auto &hole : holes) {
        if (seen.insert(holeChangeKey(hole)).second)
            distinct.push_back(hole);
    }
    return distinct;
}

// One unreadable column fails the whole list, so a caller does not get a page with holes silently
// left out.
Result<std::vector<SyncHole>> holesOf(const std::vector<SqlRow> &rows)
{
    std::vector<SyncHole> holes;
    holes.reserve(rows.size());
    for (const auto &row : rows) {
        auto hlc = readColumn<std::string>(row, "hlc", readSqlText);
        if (!hlc)
            return hlc.failure();
        auto documentId = readColumn<std::string>(row, "document_id", readSqlText);
        if (!documentId)
            return documentId.failure();
        holes.push_back({std::move(hlc).value(), std::move(documentId).value()});
    }
    return holes;
}

struct StoredHole
{
    std::string remotePeerId;
    std::string orgScope;
    std::string hlc;
    std::string documentId;
};

} // namespace

std::pair<std::string, std::vector<std::string>> peerIdHasPrefix(const std::string &prefix)
{
    // A prefix match written as a range on the plain column, with bound values, so characters such
    // as % or _ in the prefix have no special meaning. For "ab" the range takes in "ab" and "abc"
    // but not "ac", because the upper bound is the prefix followed by very high bytes.
    return {"remote_peer_id >= ? AND remote_peer_id < ?", {prefix, prefix + "\xEF\xBF\xBF"}};
}

QCoro::Task<Result<std::vector<SyncHoleState>>>
SyncHoleDao::recordSyncHoles(std::vector<SyncHole> holes, std::string orgScope,
                             std::string remotePeerId)
{
    if (holes.empty())
        co_return std::vector<SyncHoleState>{};
    // One timestamp serves the whole batch. Its text form goes into the rows and the value itself
    // into the returned states, and a formatting failure ends the call before the database is
    // touched.
    const DbDateTime now = utcNow();
    auto nowText = formatDbDateTime(now);
    if (!nowText)
        co_return nowText.failure();
    std::function<Result<std::vector<SyncHoleState>>(DbConnection &)> work =
        [holes = distinctHoles(holes), orgScope, remotePeerId, now,
         nowText = nowText.value()](DbConnection &connection) {
            return inSavepoint(connection, [&]() -> Result<std::vector<SyncHoleState>> {
                std::vector<SyncHoleState> states;
                for (const auto &hole : holes) {
                    const SqlArgs key{remotePeerId, orgScope, hole.hlc, hole.documentId};
                    const auto rows = connection.select(
                        "SELECT retry_count, first_seen_at FROM sync_holes WHERE remote_peer_id = "
                        "? AND org_scope = ? AND hlc = ? AND document_id = ?",
                        key);
                    if (rows.empty()) {
                        // The insert names no `retry_count`, so the column's default applies, and
                        // the state reported below gives the count as 1. The two have to agree,
                        // since the next call adds to the stored number.
                        connection.execute(
                            "INSERT INTO sync_holes (remote_peer_id, org_scope, hlc, document_id, "
                            "first_seen_at, last_attempt_at) VALUES (?, ?, ?, ?, ?, ?)",
                            {remotePeerId, orgScope, hole.hlc, hole.documentId, nowText, nowText});
                        states.push_back({hole, 1, now});
                        continue;
                    }
                    auto count =
                        readColumn<std::int64_t>(rows.front(), "retry_count", readSqlInteger);
                    if (!count)
                        return count.failure();
                    auto firstSeen =
                        readColumn<DbDateTime>(rows.front(), "first_seen_at", readSqlDateTime);
                    if (!firstSeen)
                        return firstSeen.failure();
                    // The count stops at `maxRetryCount` and does not grow past it, while
                    // `last_attempt_at` still moves on. Below the limit a stored 3 becomes 4.
                    const std::int64_t next =
                        count.value() >= maxRetryCount ? maxRetryCount : count.value() + 1;
                    connection.execute(
                        "UPDATE sync_holes SET retry_count = ?, last_attempt_at = ? "
                        "WHERE remote_peer_id = ? AND org_scope = ? AND hlc = ? AND "
                        "document_id = ?",
                        {next, nowText, remotePeerId, orgScope, hole.hlc, hole.documentId});
                    // Reports the first sighting read from the row, not the current time, so
                    // callers can tell how long the hole has been open.
                    states.push_back({hole, next, firstSeen.value()});
                }
                return states;
            });
        };
    co_return co_await m_db.run<std::vector<SyncHoleState>>(std::move(work), holeWrites);
}

QCoro::Task<Result<void>> SyncHoleDao::resolveSyncHoles(std::vector<SyncHole> holes,
                                                        std::string orgScope,
                                                        std::string remotePeerId)
{
    if (holes.empty())
        co_return Result<void>{};
    std::function<Result<void>(DbConnection &)> work = [holes = distinctHoles(holes), orgScope,
                                                        remotePeerId](DbConnection &connection) {
        return inSavepoint(connection, [&]() -> Result<void> {
            for (const auto &hole : holes) {
                // A hole that is not stored matches no row and is passed over, so resolving the
                // same holes again does no harm.
                connection.execute("DELETE FROM sync_holes WHERE remote_peer_id = ? AND "
                                   "org_scope = ? AND hlc = ? AND document_id = ?",
                                   {remotePeerId, orgScope, hole.hlc, hole.documentId});
            }
            return {};
        });
    };
    co_return co_await m_db.run<void>(std::move(work), holeWrites);
}

QCoro::Task<Result<std::vector<SyncHole>>>
SyncHoleDao::nextSyncHolePage(int limit, std::string orgScope, std::string remotePeerId)
{
    // An out-of-range limit is refused with a validation failure, not clamped, and the cursor
    // stays where it was.
    if (limit < 1 || limit > maxPageLimit) {
        std::map<std::string, std::vector<std::string>> errors{
            {"limit", {"must lie between 1 and 400"}}};
        co_return Failure::validation(std::move(errors), "limit " + std::to_string(limit) +
                                                             " is outside the range 1 to 400");
    }
    std::function<Result<std::vector<SyncHole>>(DbConnection &)> work =
        [limit, orgScope, remotePeerId](DbConnection &connection) {
            return inSavepoint(connection, [&]() -> Result<std::vector<SyncHole>> {
                const auto peers = connection.select(
                    "SELECT hole_cursor_hlc, hole_cursor_document_id FROM sync_peers "
                    "WHERE peer_id = ? AND org_id = ?",
                    {remotePeerId, orgScope});
                std::optional<std::string> cursorHlc;
                std::optional<std::string> cursorDocument;
                // A peer without a row has no cursor yet, and both parts stay empty.
                if (!peers.empty()) {
                    auto hlc = readOptionalColumn<std::string>(peers.front(), "hole_cursor_hlc",
                                                               readSqlText);
                    auto document = readOptionalColumn<std::string>(
                        peers.front(), "hole_cursor_document_id", readSqlText);
                    if (!hlc)
                        return hlc.failure();
                    if (!document)
                        return document.failure();
                    cursorHlc = hlc.value();
                    cursorDocument = document.value();
                }
                const std::int64_t rowLimit = limit;
                std::vector<SqlRow> rows;
                // Both halves are needed, because the hlc alone does not say where to resume among
                // holes that share it. If either is missing, the walk starts from the beginning.
                // The comparison continues strictly after the last hole returned, in the same
                // order as the ORDER BY, so nothing is repeated or skipped between pages.
                if (cursorHlc && cursorDocument) {
                    rows = connection.select(
                        "SELECT hlc, document_id FROM sync_holes WHERE remote_peer_id = ? AND "
                        "org_scope = ? AND (hlc > ? OR (hlc = ? AND document_id > ?)) "
                        "ORDER BY hlc ASC, document_id ASC LIMIT ?",
                        {remotePeerId, orgScope, *cursorHlc, *cursorHlc, *cursorDocument,
                         rowLimit});
                }
                // A page past the end comes round to the start, once per call.
                if (!(cursorHlc && cursorDocument) || rows.empty()) {
                    // With holes A, B and C and a limit of 2, the first call gives A and B, the
                    // second gives C, and the third finds nothing after C and starts over with A
                    // and B. A short last page is not topped up from the start.
                    rows = connection.select(
                        "SELECT hlc, document_id FROM sync_holes WHERE remote_peer_id = ? AND "
                        "org_scope = ? ORDER BY hlc ASC, document_id ASC LIMIT ?",
                        {remotePeerId, orgScope, rowLimit});
                }
                auto page = holesOf(rows);
                // Leaving on an empty page keeps the old cursor and protects the `back()` calls
                // below, which need at least one hole.
                if (!page || page->empty())
                    return page;
                // Reading a page also advances the cursor to its last hole, so two equal calls can
                // return different holes. A peer unknown so far gets a row with an empty JSON
                // object as its version vector. On a conflict only the two cursor columns change,
                // which leaves an existing version vector intact.
                connection.execute(
                    "INSERT INTO sync_peers (peer_id, org_id, version_vector, hole_cursor_hlc, "
                    "hole_cursor_document_id) VALUES (?, ?, '{}', ?, ?) ON CONFLICT (peer_id, "
                    "org_id) DO UPDATE SET hole_cursor_hlc = excluded.hole_cursor_hlc, "
                    "hole_cursor_document_id = excluded.hole_cursor_document_id",
                    {remotePeerId, orgScope, page->back().hlc, page->back().documentId});
                return page;
            });
        };
    co_return co_await m_db.run<std::vector<SyncHole>>(std::move(work), pageWrites);
}

QCoro::Task<Result<std::int64_t>>
SyncHoleDao::moveSyncHoles(std::string prefix, std::string targetPeerId,
                           std::optional<std::vector<std::string>> documentIds,
                           std::optional<std::string> exceptPeerId)
{
    // No list means the holes of all documents, while an empty list means none, so the two must
    // not be confused. The empty case reports 0 moved without running any SQL.
    if (documentIds && documentIds->empty())
        co_return std::int64_t{0};
    auto nowText = formatDbDateTime(utcNow());
    if (!nowText)
        co_return nowText.failure();
    std::function<Result<std::int64_t>(DbConnection &)> work = [prefix, targetPeerId, documentIds,
                                                                exceptPeerId,
                                                                nowText = nowText.value()](
                                                                   DbConnection &connection) {
        return inSavepoint(connection, [&]() -> Result<std::int64_t> {
            const auto [condition, bounds] = peerIdHasPrefix(prefix);
            std::string sql =
                "SELECT remote_peer_id, org_scope, hlc, document_id FROM sync_holes WHERE " +
                condition;
            // The arguments follow the order of the placeholders in the SQL text: the two bounds,
            // then the excluded peer if there is one, then the document ids. A new condition must
            // be added to both in the same place.
            SqlArgs baseArgs{bounds[0], bounds[1]};
            if (exceptPeerId) {
                sql += " AND remote_peer_id <> ?";
                baseArgs.emplace_back(*exceptPeerId);
            }
            std::vector<SqlRow> rows;
            if (!documentIds) {
                rows = connection.select(sql, baseArgs);
            } else {
                SqlArgs ids(documentIds->begin(), documentIds->end());
                // A long id list is split over several queries to stay within SQLite's limit on
                // bound variables. The base arguments are repeated in every query, so their
                // number, 2 or 3, is added to the chunk size before the cap is applied.
                for (auto &chunk :
                     chunkSqlArgs(ids, baseArgs.size(),
                                  std::min(sqlVariableLimit, documentIdChunk + baseArgs.size()))) {
                    // The marks are made before the chunk is copied into the arguments, so both
                    // come from the chunk as `padSqlList` leaves it.
                    const std::string marks = padSqlList(chunk);
                    SqlArgs args = baseArgs;
                    args.insert(args.end(), chunk.begin(), chunk.end());
                    auto chunkRows =
                        connection.select(sql + " AND document_id IN (" + marks + ")", args);
                    rows.insert(rows.end(), chunkRows.begin(), chunkRows.end());
                }
            }
            // All rows are decoded before the first write, so an unreadable one ends the move
            // while the table is still unchanged.
            std::vector<StoredHole> loaded;
            for (const auto &row : rows) {
                StoredHole hole;
                for (auto [column, into] :
                     {std::pair{"remote_peer_id", &hole.remotePeerId},
                      std::pair{"org_scope", &hole.orgScope}, std::pair{"hlc", &hole.hlc},
                      std::pair{"document_id", &hole.documentId}}) {
                    auto value = readColumn<std::string>(row, column, readSqlText);
                    if (!value)
                        return value.failure();
                    *into = std::move(value).value();
                }
                loaded.push_back(std::move(hole));
            }
            for (const auto &hole : loaded) {
                // The hole starts afresh under the target: both times are set to now, and the old
                // retry count is not carried over. If the target already has the same hole, IGNORE
                // keeps that row with its own count and times.
                connection.execute(
                    "INSERT OR IGNORE INTO sync_holes (remote_peer_id, org_scope, hlc, "
                    "document_id, first_seen_at, last_attempt_at) VALUES (?, ?, ?, ?, ?, ?)",
                    {targetPeerId, hole.orgScope, hole.hlc, hole.documentId, nowText, nowText});
            }
            for (const auto &hole : loaded) {
                connection.execute("DELETE FROM sync_holes WHERE remote_peer_id = ? AND "
                                   "org_scope = ? AND hlc = ? AND document_id = ?",
                                   {hole.remotePeerId, hole.orgScope, hole.hlc, hole.documentId});
            }
            // Counts the holes taken from the source peers, including those the target already
            // had.
            return static_cast<std::int64_t>(loaded.size());
        });
    };
    co_return co_await m_db.run<std::int64_t>(std::move(work), holeWrites);
}

QCoro::Task<Result<std::set<std::string>>>
SyncHoleDao::syncHolePeerIdsWithPrefix(std::string prefix)
{
    const auto [condition, bounds] = peerIdHasPrefix(prefix);
    std::string sql = "SELECT DISTINCT remote_peer_id FROM sync_holes WHERE " + condition;
    SqlArgs args{bounds[0], bounds[1]};
    auto rows = co_await m_db.customSelect(std::move(sql), std::move(args));
    if (!rows)
        co_return rows.failure();
    // The query returns each id once, and the set hands them over in sorted order.
    std::set<std::string> peerIds;
    for (const auto &row : rows.value()) {
        auto peerId = readColumn<std::string>(row, "remote_peer_id", readSqlText);
        if (!peerId)
            co_return peerId.failure();
        peerIds.insert(std::move(peerId).value());
    }
    co_return peerIds;
}

namespace {

// The key starts with the peer id: one index seek.
constexpr const char *anySyncHoleOfPeer =
    "SELECT 1 FROM sync_holes WHERE remote_peer_id = ? LIMIT 1";

} // namespace

// For code that already holds a connection, for example inside work passed to `run`. It answers at
// once with a plain bool, whereas the overload below goes through the database and can return a
// failure.
bool SyncHoleDao::hasSyncHoles(DbConnection &connection, const std::string &remotePeerId)
{
    return !connection.select(anySyncHoleOfPeer, {remotePeerId}).empty();
}

QCoro::Task<Result<bool>> SyncHoleDao::hasSyncHoles(std::string remotePeerId)
{
    std::string sql = anySyncHoleOfPeer;
    SqlArgs args{std::move(remotePeerId)};
    auto rows = co_await m_db.customSelect(std::move(sql), std::move(args));
    if (!rows)
        co_return rows.failure();
    // Only the presence of a row matters, so the selected constant is not read.
    co_return !rows.value().empty();
}

} // namespace zavro
