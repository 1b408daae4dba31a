#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class CrdtDao;
class DbExecutor;

/// The reason of a received change whose application failed five times; the rebuild skips it.
inline constexpr const char *ingressApplyFailedReason = "ingress_apply_failed";
/// The reason of a logged change whose row does not read (an older release stored it past the
/// readers' limits): no peer is sent it and the rebuild skips it. The row stays as it was stored.
inline constexpr const char *unreadableChangeReason = "unreadable_change";
/// The reasons of the rows a rebuild of a document leaves out: changes that never applied.
inline constexpr std::array<const char *, 2> rebuildSkippedReasons{ingressApplyFailedReason,
                                                                   unreadableChangeReason};
/// The cloud's refusals for missing permission, in this order: the reasons of rejected own
/// changes, which the sync engine offers again later and the user may discard.
inline constexpr std::array<const char *, 2> permissionRejectionReasons{"sync_write_forbidden",
                                                                        "forbidden_org"};

/// One document with permission-rejected own changes, as the live list shows it.
struct RejectedOwnDocument
{
    std::string documentId;
    std::string documentType;
    /// Whether the log holds at least one live row (of any node) for the document.
    bool hasAcceptedChanges = false;
    /// The greatest permission reason (by text order) among the document's rejected rows.
    std::string reason;
    std::int64_t rejectedChanges = 0;
    bool operator==(const RejectedOwnDocument &) const = default;
};

/// What discarding a document's rejected own changes left to do.
enum class RejectedDiscard {
    /// No rejected own row: nothing changed.
    none,
    /// Rows were deleted and the document still has a log (or a baseline state): rebuild it.
    rebuild,
    /// The document existed only through the discarded changes and is gone.
    removed,
};

/// The quarantine mark of change-log rows: setting, lifting, listing, counting, watching and
/// discarding. Keys are change keys (HLC text, NUL, document id); each one is bound as two
/// parameters of its own statement. Main thread only.
class CrdtQuarantineDao
{
public:
    explicit CrdtQuarantineDao(CrdtDao &crdt) : m_crdt(crdt) {}

    /// Marks the rows of the keys (any node, also marked ones) key by key, outside a transaction
    /// of its own: an error stops it and the keys before stay marked. A key without NUL is split
    /// at its first blank; a key with neither is skipped. Without a reason, a stored one stays.
    QCoro::Task<Result<void>> markChangesQuarantined(DbExecutor &ex, std::vector<std::string> keys,
                                                     std::optional<std::string> reason);
    /// Quarantines the node's live rows of the keys in one transaction; the keys actually marked,
    /// in input order (a key listed twice comes back once).
    QCoro::Task<Result<std::vector<std::string>>>
    quarantineOwnChanges(DbExecutor &ex, std::vector<std::string> keys, std::string nodeId,
                         std::string reason);
    /// Stores a received change that failed to apply as a row quarantined for
    /// "ingress_apply_failed"; a change key already in the log keeps its row unchanged.
    QCoro::Task<Result<void>> insertIngressQuarantinedChange(DbExecutor &ex, std::string documentId,
                                                             std::string documentType,
                                                             std::string hlc, std::string nodeId,
                                                             std::string operation,
                                                             std::optional<std::string> orgId);
    /// The keys of every quarantined row, in no particular order.
    QCoro::Task<Result<std::vector<std::string>>> getQuarantinedKeys(DbExecutor &ex);
    /// The node's permission-rejected rows' keys in log order.
    QCoro::Task<Result<std::vector<std::string>>> rejectedOwnChangeKeys(DbExecutor &ex,
                                                                        std::string nodeId);
    QCoro::Task<Result<std::int64_t>> countRejectedOwnChanges(DbExecutor &ex, std::string nodeId);
    /// Newest rejected row first; a new list after every committed write to `change_log`.
    Stream<std::vector<RejectedOwnDocument>> watchRejectedOwnDocuments(std::string nodeId);
    /// Clears the mark of the node's permission-rejected rows of the keys, in one transaction.
    QCoro::Task<Result<void>> liftRejectedOwnChanges(DbExecutor &ex, std::vector<std::string> keys,
                                                     std::string nodeId);
    /// Deletes the node's permission-rejected rows of the document in one transaction. A document
    /// that an installed baseline holds is never removed: it is rebuilt from that state.
    QCoro::Task<Result<RejectedDiscard>>
    discardRejectedOwnChanges(DbExecutor &ex, std::string documentId, std::string nodeId);

private:
    CrdtDao &m_crdt;
};

} // namespace zavro
