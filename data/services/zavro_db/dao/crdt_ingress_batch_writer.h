#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/dao/crdt_records.h"
#include "data/services/zavro_db/zavro_db.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

/// Writes what an ingress chunk buffered (its changes, document rows and filled sync holes) as
/// one batch inside the caller's transaction: all of it lands or none. A document without an
/// organisation takes the first one its changes bring; a stored row keeps the index entries of
/// the columns that keep their values. The live-query keys of the rows, their old placements and
/// the change log are noted once the batch ran. Main thread only.
class CrdtIngressBatchWriter
{
public:
    /// Writes a drained ingress buffer. The rows `known` places are not read again: their entries
    /// must hold what the table holds.
    static QCoro::Task<Result<void>> writeIngressBatch(DbExecutor &ex,
                                                       std::vector<QueuedChange> changes,
                                                       std::vector<DocumentRowBundle> rows,
                                                       std::vector<ResolvedSyncHole> holes = {},
                                                       KnownPlacements known = {});
    /// What `writeIngressBatch` would send for the same writes, built without the database: none
    /// when there is nothing to write or `known` lacks a row's placement (the write then reads
    /// it). Takes the rows' values only when it builds the batch. The entries of `known` must hold
    /// what the table holds when the batch is sent.
    static std::optional<PreparedIngressBatch>
    prepareIngressBatch(const std::vector<QueuedChange> &changes,
                        std::vector<DocumentRowBundle> &rows,
                        const std::vector<ResolvedSyncHole> &holes, const KnownPlacements &known);
    /// Sends a batch `prepareIngressBatch` built.
    static QCoro::Task<Result<void>> writePreparedIngressBatch(DbExecutor &ex,
                                                               PreparedIngressBatch prepared);

private:
    /// The organisations a batch's changes bring, in the order they first appear, each with its
    /// documents.
    using OrgAssignments = std::vector<std::pair<std::string, std::vector<std::string>>>;
    static OrgAssignments orgAssignmentsOf(const std::vector<QueuedChange> &changes);
    /// The statements of an ingress batch; `placements` holds the stored placement of every row
    /// that has one. Takes the rows' values.
    static void addIngressStatements(DbBatch &batch, const std::vector<QueuedChange> &changes,
                                     std::vector<DocumentRowBundle> &rows,
                                     const std::vector<ResolvedSyncHole> &holes,
                                     const KnownPlacements &placements,
                                     const OrgAssignments &assignments);
    /// The watch keys an ingress batch adds to those of its rows: the documents it gives an
    /// organisation and the change log.
    static void addIngressKeys(TableSet &keys, const std::vector<QueuedChange> &changes,
                               const OrgAssignments &assignments);
};

} // namespace zavro
