#pragma once

#include "core/stream/stream.h"
#include "domain/features/box/box_discovery_status.h"

namespace zavro {

/// The box repository's discovery status as a replayed stream: a new listener first gets the
/// latest status, BoxDiscoveryUnknown until a conclusive one was published.
class WatchBoxDiscoveryStatusUseCase
{
public:
    virtual ~WatchBoxDiscoveryStatusUseCase() = default;
    virtual Stream<BoxDiscoveryStatus> call() = 0;
};

} // namespace zavro
