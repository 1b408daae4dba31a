#pragma once

#include "domain/features/online/online_state.h"

#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

/// Follows the reachability of the box and the cloud. Main thread only.
class OnlineStateRepository
{
public:
    virtual ~OnlineStateRepository() = default;
    /// A new listener first receives the current state; an equal state is not repeated unless a
    /// refresh forces it.
    virtual Stream<OnlineState> watch() = 0;
    /// Re-polls box and server and emits with the trigger "manual_refresh:" + reason, forced.
    virtual QCoro::Task<> refreshNow(std::string reason) = 0;
};

} // namespace zavro
