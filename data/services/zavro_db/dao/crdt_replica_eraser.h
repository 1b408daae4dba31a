#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/zavro_db.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

/// Removes stored replica state: the documents with their child rows, the change log (quarantined
/// rows too), sync holes and peers, snapshot generations with their rows, and frontiers. The
/// clock state always stays. Deletes by id bind at most 500 ids per statement. Main thread only.
class CrdtReplicaEraser
{
public:
    /// Removes everything stored for one organisation. Rows of other organisations and rows
    /// without one stay. Opens no transaction: the caller's makes it atomic.
    static QCoro::Task<Result<void>> clearReplicaForOrg(DbExecutor &ex, std::string orgId);
    /// Empties the document, sync and snapshot tables in one transaction.
    static QCoro::Task<Result<void>> wipeAll(DbExecutor &ex);
};

} // namespace zavro
