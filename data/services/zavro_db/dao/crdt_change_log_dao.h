#pragma once

#include "core/result/result.h"
#include "crdt/changes/change_entry.h"
#include "crdt/clock/hlc.h"
#include "data/services/zavro_db/dao/crdt_records.h"
#include "data/services/zavro_db/zavro_db.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class DbConnection;

/// The change log and the local clock state (`hlc_state`). A change is logged once: appending a
/// change key already in the log leaves its row alone. The stored clock only moves forward.
/// Reads leave out quarantined rows unless they say otherwise. Every operation runs on the
/// executor it is given, so it joins the caller's transaction; main thread only, but for the
/// `DbConnection` reads, which run on the database thread.
class CrdtChangeLogDao
{
public:
    explicit CrdtChangeLogDao(ZavroDb &db) : m_db(db) {}

    /// The insert record of a change; `org_id` is left out without an organisation.
    static ColumnValues changeLogCompanion(const ChangeEntry &change,
                                           const std::optional<std::string> &orgId);
    /// The change-log rows in as few statements as they fit: consecutive rows that name the same
    /// columns (with an organisation or without) share one INSERT OR IGNORE, which skips a stored
    /// change row by row as single inserts do. Statements take 128, 64, ... rows, so their texts
    /// stay few and cached. The rows keep their order, and with it their log ids. The statements
    /// are raw: the caller notes the change log for the live queries.
    static void addChangeLogRows(DbBatch &batch, std::vector<ColumnValues> rows);
    /// As `appendLocalChanges`; the live-query keys to mark once the batch ran.
    static TableSet addLocalChanges(DbBatch &batch, const std::vector<ChangeEntry> &changes,
                                    const std::optional<std::string> &orgId);
    /// As `reassignDocumentOrg`.
    static void addOrgReassignment(DbBatch &batch, const std::string &documentId,
                                   const std::optional<std::string> &orgId);
    /// The change-log rows of a document.
    static Result<std::int64_t> changeLogRowCount(DbConnection &connection,
                                                  const std::string &documentId);

    /// Insert-or-ignore of one change; optionally raises the local clock; assigns the organisation
    /// to the document row when it has none.
    QCoro::Task<Result<void>> appendChange(DbExecutor &ex, ChangeEntry change,
                                           std::optional<std::string> orgId,
                                           bool persistLocalClock = false);
    /// The changes of one local write in one batch: insert-or-ignore of each, one advance of the
    /// local clock per node to its newest stamp, and the organisation of each document that has
    /// none, as `appendChange` with `persistLocalClock` does it change by change.
    QCoro::Task<Result<void>> appendLocalChanges(DbExecutor &ex, std::vector<ChangeEntry> changes,
                                                 std::optional<std::string> orgId);
    static QCoro::Task<Result<void>> advanceLocalClock(DbExecutor &ex, Hlc hlc);
    /// The newer of the stored clock and the node's newest logged stamp, read on the database.
    QCoro::Task<Result<std::optional<Hlc>>> loadLocalClockSeed(std::string nodeId);
    /// Moves the document row and its change-log rows to the organisation, in one batch.
    QCoro::Task<Result<void>> reassignDocumentOrg(DbExecutor &ex, std::string documentId,
                                                  std::optional<std::string> orgId);

    /// The live rows past the version vector (all of them for an empty one), of the organisation
    /// and of none when one is given, by log id.
    QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
    getChangesSince(DbExecutor &ex, std::map<std::string, Hlc> versionVector,
                    std::optional<std::string> orgId);
    /// The rows of the change keys (HLC text, NUL, document id), quarantined too, by log id; a key
    /// listed twice is read once, one without NUL is skipped.
    QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
    getChangesByKeys(DbExecutor &ex, std::vector<std::string> keys);
    /// The organisation's own live changes of `nodeId` after its frontier stamp (all of them
    /// without one), by stamp then log id.
    QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
    localChangesBeyondSnapshot(DbExecutor &ex, std::optional<Hlc> frontier, std::string nodeId,
                               std::string orgId);
    /// The rows a rebuild of the document applies: all but those quarantined for a reason in
    /// `rebuildSkippedReasons` (failed receptions, rows that do not read), by stamp then log id.
    QCoro::Task<Result<std::vector<DbChangeLogEntry>>> rebuildChanges(DbExecutor &ex,
                                                                      std::string documentId);
    /// The same rows read on the database thread, for work that already runs there.
    static Result<std::vector<DbChangeLogEntry>> rebuildChangesOf(DbConnection &connection,
                                                                  const std::string &documentId);

private:
    ZavroDb &m_db;
};

} // namespace zavro
