#pragma once

#include "core/async/turn_queue.h"
#include "core/result/result.h"
#include "crdt/changes/change_entry.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

namespace zavro {

/// A device's pushes to one peer, sent one at a time in the order they were made. Peers take a
/// node's changes as a prefix of its clock: a later change that overtook an earlier one would
/// let a device that pulls in between step past the earlier change for good. Pushes made while
/// one is in flight gather into the next request, so a burst of local writes waits for one
/// answer, not one each. Main thread only; owned by the sync client.
class PushLine
{
public:
    using Send = std::function<QCoro::Task<Result<void>>(std::vector<ChangeEntry>)>;

    /// Sends `changes` once the pushes made before them were answered, with any made meanwhile.
    /// Every push of one request gets that request's outcome.
    QCoro::Task<Result<void>> push(std::vector<ChangeEntry> changes, Send send);

private:
    struct Gathering;
    /// The request still waiting for its turn, which later pushes join.
    std::shared_ptr<Gathering> m_gathering;
    TurnQueue m_line;
};

} // namespace zavro
