#pragma once

#include "core/result/result.h"
#include "crdt/clock/hlc.h"
#include "crdt/fields/insertion_ordered_map.h"
#include "data/services/zavro_db/db_value_codec.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zavro {

class DbExecutor;

/// Node id → the newest stamp of that node that is held; keeps the order of the stored object.
using VersionVector = InsertionOrderedMap<Hlc>;

/// A row of `sync_peers`.
struct DbSyncPeer
{
    std::string peerId;
    std::string versionVector;
    std::optional<DbDateTime> lastSyncAt;
    std::optional<std::string> peerType;
    std::string orgId;
    std::optional<std::string> scanCursor;
    std::optional<std::string> appliedVersionVector;
    std::int64_t snapshotGeneration = 0;
    std::optional<std::string> holeCursorHlc;
    std::optional<std::string> holeCursorDocumentId;
    bool operator==(const DbSyncPeer &) const = default;
};

/// The JSON object text of a vector, node id → HLC text, in the map's order.
std::string encodeVersionVector(const VersionVector &vector);
/// Reads a stored vector; anything but an object of valid HLC texts fails with the decoding error.
Result<VersionVector> decodeVersionVector(const std::string &text);
/// The same vector in node order, and back in that order.
std::map<std::string, Hlc> clockMapOf(const VersionVector &vector);
VersionVector versionVectorOf(const std::map<std::string, Hlc> &clocks);
/// `into` raised, node by node, to `other` where that is newer; new nodes are appended.
void raiseVersionVector(VersionVector &into, const VersionVector &other);
/// `into` raised to the stamp of each row, its node id in "node_id" and its HLC text in
/// `hlcColumn`; a row that does not read or a stamp that does not parse fails, and `into` may
/// then hold the rows before it.
Result<void> raiseVersionVectorByRows(VersionVector &into, const std::vector<SqlRow> &rows,
                                      std::string_view hlcColumn);
/// The select of the snapshot frontiers' "node_id" and "hlc" with its arguments: of every
/// organisation, or of one. Several scopes may name one node.
std::pair<std::string, SqlArgs> snapshotFrontierSelect(const std::optional<std::string> &orgId);

/// Version vectors, scan cursors and the local version vector. Works on the database or on an
/// open transaction, whichever it is given; main thread only.
class SyncPeerDao
{
public:
    explicit SyncPeerDao(DbExecutor &db) : m_db(db) {}

    /// The row of a peer id, or none. Two rows of one peer id (under two scopes) fail: the peer
    /// ids stored with `updateVersionVector` are kept apart from scoped ones, so that is a fault.
    QCoro::Task<Result<std::optional<DbSyncPeer>>> getSyncPeer(std::string peerId);
    /// Empty when the peer id has no row.
    QCoro::Task<Result<VersionVector>> getVersionVector(std::string peerId);
    /// Stores the vector of the peer id under the scope '' with the local time of now.
    QCoro::Task<Result<void>> updateVersionVector(std::string peerId, VersionVector vector);
    /// Stores `cursor` as the whole scan cursor of (peer id, organisation).
    QCoro::Task<Result<void>> upsertScanCursor(std::string peerId, std::string orgId,
                                               VersionVector cursor);
    /// Empty when there is no row, no cursor or an empty text.
    QCoro::Task<Result<VersionVector>> getScanCursor(std::string peerId, std::string orgId);
    /// Raises the stored cursor node by node to `advanced`, read and written in one transaction
    /// so that overlapping merges keep every advance. An empty vector writes nothing.
    QCoro::Task<Result<void>> mergeScanCursor(std::string peerId, std::string orgId,
                                              VersionVector advanced);
    /// The newest logged stamp per node (quarantined rows count), raised to the snapshot
    /// frontiers; of all organisations, or of one (rows without organisation do not count there).
    QCoro::Task<Result<VersionVector>> computeLocalVersionVector();
    QCoro::Task<Result<VersionVector>> computeLocalVersionVectorForOrg(std::string orgId);

private:
    DbExecutor &m_db;
};

} // namespace zavro
