#pragma once

#include "core/log/zavro_logger.h"
#include "crdt/changes/change_entry.h"
#include "data/repositories/sync/dizuvorare_sync_wire.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace zavro {

class DizuvorareSyncRefusals;

/// Sends a push of own changes in envelopes within the payload budget: leaves out quarantined
/// changes and those known to be too large, plans the batches, halves a batch the server finds
/// too large down to the single change, and remembers each change that never fits. A push whose
/// changes were all quarantined still runs one pull round. Main thread only; owned by the sync
/// client, which runs each batch as one delta round.
class DizuvorareChunkedPush
{
public:
    /// One delta round pushing `batch`; its errors come back rather than being logged.
    using SendRound = std::function<QCoro::Task<DizuvorareStep>(std::vector<ChangeEntry> batch)>;
    /// One delta round without changes.
    using PullRound = std::function<QCoro::Task<DizuvorareStep>()>;

    DizuvorareChunkedPush(DizuvorareSyncWire &wire, DizuvorareSyncRefusals &refusals,
                          SendRound sendRound, PullRound pullRound);

    /// The first error a batch ended with, or the oversize of a change that was left out.
    QCoro::Task<DizuvorareStep> send(std::vector<ChangeEntry> changes);

private:
    QCoro::Task<DizuvorareStep> sendBatch(std::vector<ChangeEntry> batch);

    DizuvorareSyncWire &m_wire;
    DizuvorareSyncRefusals &m_refusals;
    SendRound m_sendRound;
    PullRound m_pullRound;
    ZavroLogger m_log{"DizuvorareHttpSync"};
};

} // namespace zavro
