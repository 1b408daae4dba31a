#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/dao/crdt_dao.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
}

namespace zavro {

class DbConnection;
class DbExecutor;

/// True exactly for the types that live under a parent document: "scene", "session_action" and
/// "tactics_board".
bool isChildDocumentType(std::string_view type);

/// A stored document computed anew: from the state an installed baseline delivered for it, when
/// `baselineState` holds one of the same id and type, else from an empty document with the row's
/// identity and placement; then the change rows applied in their order. None when there is
/// nothing to rebuild from (no rows and no baseline): the row stays as stored. A row of another
/// type than the document, or an operation that does not parse or apply, fails the rebuild. The
/// row's organisation is kept.
Result<std::optional<DocumentRowBundle>>
rematerializeDocument(const DbDocument &row, const std::vector<DbChangeLogEntry> &changes,
                      const std::optional<std::string> &baselineState);
/// The document `rematerializeDocument` writes, before it becomes a row.
Result<std::optional<CrdtDocument>>
rebuildDocument(const DbDocument &row, const std::vector<DbChangeLogEntry> &changes,
                const std::optional<std::string> &baselineState);

/// What a write works from when a document's stored state does not read (an older release stored
/// it past the readers' limits).
struct UnreadableStateRecovery
{
    /// The document rebuilt from its log and its installed baseline, as a rebuild does it, but
    /// leaving out the rows whose operation does not read either. None when there is nothing to
    /// rebuild from, or the rebuild fails or gives a document the writers refuse: the write then
    /// starts from nothing, and what it writes replaces the state.
    std::optional<CrdtDocument> document;
    /// What was done, for the log, with the document's id and counts.
    std::string note;
};
/// The recovery of the document `documentId`, whose stored state failed to decode with
/// `unreadable`; runs on the database thread, inside the write's transaction. Fails only when
/// the database does.
Result<UnreadableStateRecovery> recoverUnreadableState(DbConnection &connection,
                                                       const std::string &documentId,
                                                       const Failure &unreadable);

/// Rebuilds one document in one transaction; false when there is no such row or nothing to
/// rebuild it from.
QCoro::Task<Result<bool>> rematerializeCrdtDocumentFromChangeLog(CrdtDao &dao, DbExecutor &ex,
                                                                 std::string documentId);
/// Rebuilds every stored document in one transaction (the log read in one query); the number
/// rebuilt. Log rows of ids without a documents row are ignored. A failure changes nothing.
QCoro::Task<Result<std::int64_t>> rematerializeCrdtDocumentsFromChangeLog(CrdtDao &dao,
                                                                          DbExecutor &ex);
/// The same on an open connection, for the upgrade step, which runs before the database serves
/// statements. Runs in a savepoint of its own. Unlike the rebuild above, a document whose log
/// cannot be applied keeps its stored row (with a warning): the upgrade must not make the file
/// unopenable for good over one unreadable change.
Result<std::int64_t> rematerializeCrdtDocumentsOnConnection(SQLite::Database &db);

} // namespace zavro
