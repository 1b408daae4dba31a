/*
 * Reads and writes `sync_peers` and works out which change stamps this device holds. A vector is a
 * VersionVector in memory and JSON object text in the table, so it is encoded before a write and
 * decoded when handed out as a VersionVector. Storing replaces a vector as a whole, while raising
 * moves a node only forward; mergeScanCursor and the local version vector raise. Writes run as
 * closures on the DbExecutor. The local vector is computed afresh from `change_log` and
 * `crdt_snapshot_frontiers` on each call and is not stored here.
 */
#include "data/services/zavro_db/dao/sync_peer_dao.h"

#include "core/json/bounded_json.h"
#include "data/services/zavro_db/dao/connection_savepoint.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <chrono>
#include <functional>

namespace zavro {

namespace {

// Handed to run by the writers below; the two computations of the local vector leave it out
// because they only select.
const TableSet syncPeerWrites{"sync_peers"};

// The clock is cut to whole milliseconds and paired with the zone offset in force now, so the
// stored time keeps both the instant and the local reading.
DbDateTime localNow()
{
    const auto now =
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    const auto offset = std::chrono::seconds{QDateTime::currentDateTime().offsetFromUtc()};
    return DbDateTime::local(DbInstant{now.time_since_epoch()}, offset);
}

// Fails on the first column that does not read, so a caller never gets a half-filled peer. The two
// stored vectors and the scan cursor stay raw text here; a damaged one shows up only when it is
// decoded.
Result<DbSyncPeer> readSyncPeer(const SqlRow &row)
{
    DbSyncPeer peer;
    auto text = [&row](const char *column, std::string &into) -> Result<void> {
        auto value = readColumn<std::string>(row, column, readSqlText);
        if (!value)
            return value.failure();
        into = std::move(value).value();
        return {};
    };
    auto optionalText = [&row](const char *column,
                               std::optional<std::string> &into) -> Result<void> {
        auto value = readOptionalColumn<std::string>(row, column, readSqlText);
        if (!value)
            return value.failure();
        into = std::move(value).value();
        return {};
    };
    // The braced list runs all eight reads, left to right, before the loop starts. The loop only
    // looks for the first failure, so with two bad columns the one listed earlier is reported.
    for (const auto &step :
         {text("peer_id", peer.peerId), text("version_vector", peer.versionVector),
          text("org_id", peer.orgId), optionalText("peer_type", peer.peerType),
          optionalText("scan_cursor", peer.scanCursor),
          optionalText("applied_version_vector", peer.appliedVersionVector),
          optionalText("hole_cursor_hlc", peer.holeCursorHlc),
          optionalText("hole_cursor_document_id", peer.holeCursorDocumentId)}) {
        if (!step)
            return step.failure();
    }
    auto lastSyncAt = readOptionalColumn<DbDateTime>(row, "last_sync_at", readSqlDateTime);
    if (!lastSyncAt)
        return lastSyncAt.failure();
    peer.lastSyncAt = std::move(lastSyncAt).value();
    auto generation = readColumn<std::int64_t>(row, "snapshot_generation", readSqlInteger);
    if (!generation)
        return generation.failure();
    peer.snapshotGeneration = generation.value();
    return peer;
}

// Shared by getScanCursor and mergeScanCursor, so both agree on what counts as no cursor. Expects
// at most one row of interest, as the select names both parts of the conflict key.
Result<VersionVector> scanCursorOf(const std::vector<SqlRow> &rows)
{
    if (rows.empty())
        return VersionVector{};
    auto cursor = readOptionalColumn<std::string>(rows.front(), "scan_cursor", readSqlText);
    if (!cursor)
        return cursor.failure();
    // An empty text is not JSON and must not reach the decoder; like NULL, it means that nothing
    // was scanned yet.
    if (!cursor.value() || cursor.value()->empty())
        return VersionVector{};
    return decodeVersionVector(*cursor.value());
}

constexpr const char *selectScanCursorSql =
    "SELECT scan_cursor FROM sync_peers WHERE peer_id = ? AND org_id = ?";
// A new row needs a version vector, and '{}' decodes to an empty one. On conflict only the cursor
// is set, so an existing row keeps its version vector and last sync time.
constexpr const char *upsertScanCursorSql =
    "INSERT INTO sync_peers (peer_id, org_id, version_vector, scan_cursor) VALUES (?, ?, '{}', ?) "
    "ON CONFLICT (peer_id, org_id) DO UPDATE SET scan_cursor = excluded.scan_cursor";

// The distinct node ids of the change log in ascending order, one index seek each.
constexpr const char *logNodesSql =
    "WITH RECURSIVE nodes(node) AS (SELECT MIN(node_id) FROM change_log UNION ALL "
    "SELECT (SELECT MIN(node_id) FROM change_log WHERE node_id > nodes.node) FROM nodes "
    "WHERE nodes.node IS NOT NULL) ";

// The node walk ends with a NULL row, because MIN over no rows is NULL: nodes a, a, c give a, c,
// NULL. Both selects therefore filter NULL nodes. The organisation form also drops nodes without a
// row in that organisation, whose stamp would be NULL. The newest stamp is picked by SQL text
// order, so stored HLC texts have to sort as the stamps do.
Result<VersionVector> localVersionVector(DbConnection &connection,
                                         const std::optional<std::string> &orgId)
{
    // Each node's newest stamp (of the organisation), node by node in node order: the log's
    // nodes are walked one seek each in the (node, hlc) index, and each node's newest row is read
    // from the end of its entries. The grouped maximum over the whole log gives the same rows,
    // but reads every row, for the organisation each one's table row too: a sync round asks for
    // the vector several times, and every tap queued behind it on the database thread waited.
    const auto logRows =
        orgId ? connection.select(
                    std::string(logNodesSql) +
                        "SELECT node_id, max_hlc FROM (SELECT nodes.node AS node_id, "
                        "(SELECT c.hlc FROM change_log AS c WHERE c.node_id = nodes.node "
                        "AND c.org_id = ? ORDER BY c.hlc DESC LIMIT 1) AS max_hlc FROM nodes "
                        "WHERE nodes.node IS NOT NULL) WHERE max_hlc IS NOT NULL",
                    {*orgId})
              : connection.select(std::string(logNodesSql) +
                                  "SELECT nodes.node AS node_id, (SELECT MAX(c.hlc) FROM "
                                  "change_log AS c WHERE c.node_id = nodes.node) AS max_hlc "
                                  "FROM nodes WHERE nodes.node IS NOT NULL");
    // One row per node in the log; frontiers of several scopes may name one node, and the newest
    // stamp of a node wins wherever it comes from.
    VersionVector vector;
    if (auto logged = raiseVersionVectorByRows(vector, logRows, "max_hlc"); !logged)
        return logged.failure();
    // With an organisation the frontiers are narrowed to the same one as the log rows; mixing in
    // other scopes would claim changes that organisation does not have.
    const auto [frontierSql, frontierArgs] = snapshotFrontierSelect(orgId);
    // Raising makes the order of the two sources irrelevant. If the log has node a at stamp 5 and
    // the frontiers list a at 3, a at 8 and b at 2, the result is a at 8 and b at 2.
    if (auto covered =
            raiseVersionVectorByRows(vector, connection.select(frontierSql, frontierArgs), "hlc");
        !covered)
        return covered.failure();
    return vector;
}

} // namespace

// The ordered JSON type keeps keys as inserted, which carries the map's order into the text. An
// empty vector gives an empty object, not an empty text.
std::string encodeVersionVector(const VersionVector &vector)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto &[node, hlc] : vector)
        object[node] = hlc.toString();
    return BoundedJson::dump(object);
}

// One bad entry fails the whole vector; nothing is skipped, since a silently missing node would
// look like a node never seen.
Result<VersionVector> decodeVersionVector(const std::string &text)
{
    auto read = BoundedJson::parse(text);
    if (!read)
        return read.failure();
    const nlohmann::ordered_json object = std::move(read).value();
    if (!object.is_object())
        return Failure::decoding("A stored version vector is not a JSON object");
    VersionVector vector;
    for (const auto &[node, value] : object.items()) {
        if (!value.is_string())
            return Failure::decoding("A stored version vector holds a value that is not a text");
        auto hlc = Hlc::parse(value.get<std::string>());
        if (!hlc)
            return hlc.failure();
        vector.set(node, std::move(hlc).value());
    }
    return vector;
}

// std::map sorts by node id, so the insertion order of the vector is lost here and versionVectorOf
// cannot bring it back.
std::map<std::string, Hlc> clockMapOf(const VersionVector &vector)
{
    std::map<std::string, Hlc> out;
    for (const auto &[node, hlc] : vector)
        out.insert_or_assign(node, hlc);
    return out;
}

VersionVector versionVectorOf(const std::map<std::string, Hlc> &clocks)
{
    VersionVector out;
    for (const auto &[node, hlc] : clocks)
        out.set(node, hlc);
    return out;
}

// Nodes that only `into` has stay as they are. With stamps written as numbers, {a:5, b:7} raised
// to {a:6, b:3, c:1} becomes {a:6, b:7, c:1}. Raising twice to the same vector changes nothing
// more.
void raiseVersionVector(VersionVector &into, const VersionVector &other)
{
    for (const auto &[node, hlc] : other) {
        const Hlc *present = into.find(node);
        if (!present || hlc.compareTo(*present) > 0)
            into.set(node, hlc);
    }
}

// The rows may name one node repeatedly and in any order, since each is merged on its own and the
// newest stamp wins.
Result<void> raiseVersionVectorByRows(VersionVector &into, const std::vector<SqlRow> &rows,
                                      std::string_view hlcColumn)
{
    for (const auto &row : rows) {
        auto node = readColumn<std::string>(row, "node_id", readSqlText);
        auto hlcText = readColumn<std::string>(row, hlcColumn, readSqlText);
        if (!node)
            return node.failure();
        if (!hlcText)
            return hlcText.failure();
        auto hlc = Hlc::parse(hlcText.value());
        if (!hlc)
            return hlc.failure();
        // A vector of one entry sends the row through raiseVersionVector, so the rule for which
        // stamp wins stands in one place.
        VersionVector one;
        one.set(std::move(node).value(), std::move(hlc).value());
        raiseVersionVector(into, one);
    }
    return {};
}

// Returns text and arguments together so that the placeholder and its value cannot drift apart;
// without an organisation there is neither a condition nor an argument.
std::pair<std::string, SqlArgs> snapshotFrontierSelect(const std::optional<std::string> &orgId)
{
    if (orgId)
        return {"SELECT node_id, hlc FROM crdt_snapshot_frontiers WHERE org_scope = ?", {*orgId}};
    return {"SELECT node_id, hlc FROM crdt_snapshot_frontiers", {}};
}

QCoro::Task<Result<std::optional<DbSyncPeer>>> SyncPeerDao::getSyncPeer(std::string peerId)
{
    // Two rows are enough to tell that the peer id is not unique, without reading the rest.
    std::string sql = "SELECT * FROM sync_peers WHERE peer_id = ? LIMIT 2";
    SqlArgs args{peerId};
    auto rows = co_await m_db.customSelect(std::move(sql), std::move(args));
    if (!rows)
        co_return rows.failure();
    if (rows->empty())
        co_return std::optional<DbSyncPeer>{};
    if (rows->size() > 1)
        co_return Failure::decoding("More than one sync_peers row for one peer id");
    auto peer = readSyncPeer(rows->front());
    if (!peer)
        co_return peer.failure();
    co_return std::optional<DbSyncPeer>{std::move(peer).value()};
}

// Goes through getSyncPeer, so it also fails when the peer id has rows under two scopes. A missing
// row is a normal result, a vector that does not decode is a failure.
QCoro::Task<Result<VersionVector>> SyncPeerDao::getVersionVector(std::string peerId)
{
    auto peer = co_await getSyncPeer(std::move(peerId));
    if (!peer)
        co_return peer.failure();
    if (!peer.value())
        co_return VersionVector{};
    co_return decodeVersionVector(peer.value()->versionVector);
}

// Replaces the stored vector even where the new one is older for some node; a caller that wants to
// keep advances has to raise the vector first. The insert names no organisation, so the row falls
// under the column's default.
QCoro::Task<Result<void>> SyncPeerDao::updateVersionVector(std::string peerId, VersionVector vector)
{
    // Formatting can fail, so it comes before the work is queued and a failure leaves the row
    // untouched.
    auto now = formatDbDateTime(localNow());
    if (!now)
        co_return now.failure();
    const SqlArgs args{peerId, encodeVersionVector(vector), now.value()};
    // The arguments are captured by value, so the closure depends on nothing in this function when
    // it runs.
    std::function<Result<void>(DbConnection &)> work = [args](DbConnection &connection) {
        connection.execute(
            "INSERT INTO sync_peers (peer_id, version_vector, last_sync_at) VALUES (?, ?, ?) "
            "ON CONFLICT (peer_id, org_id) DO UPDATE SET version_vector = excluded.version_vector, "
            "last_sync_at = excluded.last_sync_at",
            args);
        return Result<void>{};
    };
    co_return co_await m_db.run<void>(std::move(work), syncPeerWrites);
}

// Can also move the cursor backwards, for instance to an empty vector to scan from the start;
// mergeScanCursor is the form that only advances.
QCoro::Task<Result<void>> SyncPeerDao::upsertScanCursor(std::string peerId, std::string orgId,
                                                        VersionVector cursor)
{
    const SqlArgs args{peerId, orgId, encodeVersionVector(cursor)};
    std::function<Result<void>(DbConnection &)> work = [args](DbConnection &connection) {
        connection.execute(upsertScanCursorSql, args);
        return Result<void>{};
    };
    co_return co_await m_db.run<void>(std::move(work), syncPeerWrites);
}

QCoro::Task<Result<VersionVector>> SyncPeerDao::getScanCursor(std::string peerId, std::string orgId)
{
    std::string sql = selectScanCursorSql;
    SqlArgs args{peerId, orgId};
    auto rows = co_await m_db.customSelect(std::move(sql), std::move(args));
    if (!rows)
        co_return rows.failure();
    co_return scanCursorOf(rows.value());
}

QCoro::Task<Result<void>> SyncPeerDao::mergeScanCursor(std::string peerId, std::string orgId,
                                                       VersionVector advanced)
{
    if (advanced.empty())
        co_return Result<void>{};
    std::function<Result<void>(DbConnection &)> work = [peerId, orgId,
                                                        advanced](DbConnection &connection) {
        // The select and the upsert belong together: if another merge wrote between them, its
        // advance would be overwritten by a vector raised from the older cursor.
        return inSavepoint(connection, [&]() -> Result<void> {
            auto cursor = scanCursorOf(connection.select(selectScanCursorSql, {peerId, orgId}));
            // A stored cursor that does not decode ends the merge before the write, so it is not
            // replaced by `advanced` alone.
            if (!cursor)
                return cursor.failure();
            VersionVector merged = std::move(cursor).value();
            raiseVersionVector(merged, advanced);
            connection.execute(upsertScanCursorSql, {peerId, orgId, encodeVersionVector(merged)});
            return {};
        });
    };
    co_return co_await m_db.run<void>(std::move(work), syncPeerWrites);
}

QCoro::Task<Result<VersionVector>> SyncPeerDao::computeLocalVersionVector()
{
    std::function<Result<VersionVector>(DbConnection &)> work = [](DbConnection &connection) {
        return localVersionVector(connection, std::nullopt);
    };
    co_return co_await m_db.run<VersionVector>(std::move(work));
}

QCoro::Task<Result<VersionVector>> SyncPeerDao::computeLocalVersionVectorForOrg(std::string orgId)
{
    // The organisation arrives as a set optional, which selects the filtered queries for both the
    // log and the frontiers.
    std::function<Result<VersionVector>(DbConnection &)> work = [orgId](DbConnection &connection) {
        return localVersionVector(connection, orgId);
    };
    co_return co_await m_db.run<VersionVector>(std::move(work));
}

} // namespace zavro
