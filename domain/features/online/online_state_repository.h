#pragma once

#include "domain/features/online/online_state.h"

#include "core/stream/stream.h"

namespace zavro {

/// Follows the reachability of the box and the cloud. Main thread only.
class OnlineStateRepository
{
public:
    virtual ~OnlineStateRepository() = default;
    /// A new listener first receives the current state.
    virtual Stream<OnlineState> watch() = 0;
};

} // namespace zavro
