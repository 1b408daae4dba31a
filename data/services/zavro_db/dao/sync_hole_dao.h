#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/db_value_codec.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

class DbConnection;

class DbExecutor;

/// A change that a peer offered and this device wants delivered again.
struct SyncHole
{
    std::string hlc;
    std::string documentId;
    bool operator==(const SyncHole &) const = default;
};

/// A hole as one recording left it.
struct SyncHoleState
{
    SyncHole hole;
    std::int64_t retryCount = 1;
    DbDateTime firstSeenAt;
    bool operator==(const SyncHoleState &) const = default;
};

/// The SQL condition "`remote_peer_id` starts with the prefix" and its two bound arguments: the
/// prefix and the prefix followed by U+FFFF, compared as text.
std::pair<std::string, std::vector<std::string>> peerIdHasPrefix(const std::string &prefix);

/// Storage of sync holes per remote peer id and organisation scope ('' for none), with the
/// paging cursor kept in `sync_peers`. Works on the database or an open transaction; main thread.
class SyncHoleDao
{
public:
    static constexpr std::int64_t maxRetryCount = 2147483647;
    static constexpr int maxPageLimit = 400;
    /// Document ids bound per statement when moving holes of some documents.
    static constexpr std::size_t documentIdChunk = 500;

    explicit SyncHoleDao(DbExecutor &db) : m_db(db) {}

    /// Records each distinct hole once (a key listed twice counts once), in one transaction: a new
    /// hole starts at count 1, a known one counts up (never past `maxRetryCount`) and keeps its
    /// first time. The states in list order.
    QCoro::Task<Result<std::vector<SyncHoleState>>>
    recordSyncHoles(std::vector<SyncHole> holes, std::string orgScope, std::string remotePeerId);
    /// Deletes these holes in one transaction; unknown holes are no error.
    QCoro::Task<Result<void>> resolveSyncHoles(std::vector<SyncHole> holes, std::string orgScope,
                                               std::string remotePeerId);
    /// The next page after the stored cursor, ordered by HLC then document id; after the end it
    /// comes round to the start once. Stores the last hole as the cursor; an empty page leaves it.
    /// A limit outside 1..400 fails before the database is touched.
    QCoro::Task<Result<std::vector<SyncHole>>> nextSyncHolePage(int limit, std::string orgScope,
                                                                std::string remotePeerId);
    /// Moves the holes of every peer id with the prefix (but `exceptPeerId`), of all documents or
    /// of `documentIds`, to `targetPeerId` as fresh holes; a hole the target has keeps its row.
    /// The number of holes taken from the prefixed peer ids.
    QCoro::Task<Result<std::int64_t>>
    moveSyncHoles(std::string prefix, std::string targetPeerId,
                  std::optional<std::vector<std::string>> documentIds = std::nullopt,
                  std::optional<std::string> exceptPeerId = std::nullopt);
    QCoro::Task<Result<std::set<std::string>>> syncHolePeerIdsWithPrefix(std::string prefix);
    /// Whether the peer id has any hole, in any organisation scope.
    QCoro::Task<Result<bool>> hasSyncHoles(std::string remotePeerId);
    /// The same on the database thread, inside the caller's transaction.
    static bool hasSyncHoles(DbConnection &connection, const std::string &remotePeerId);

private:
    DbExecutor &m_db;
};

} // namespace zavro
