#pragma once

#include "domain/features/sharing/session_share_models.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace zavro {

/// The local outbox of session shares: a share exists as soon as it is stored, and the outbox
/// registers it with the cloud later. Main thread only.
class SessionShareOutbox
{
public:
    virtual ~SessionShareOutbox() = default;
    /// Done once the row is stored; a drain starts without being awaited.
    virtual QCoro::Task<Result<void>> enqueue(PendingSessionShare share) = 0;
    /// Works off the pending rows; a call while a drain runs returns at once.
    virtual QCoro::Task<> drain() = 0;
    /// The session's shares, newest first, again after every change of the outbox.
    virtual Stream<std::vector<PendingSessionShare>> watchForSession(std::string sessionId) = 0;
};

} // namespace zavro
