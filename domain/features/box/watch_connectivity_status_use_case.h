#pragma once

#include "domain/features/online/online_state.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <optional>

namespace zavro {

/// The network kind the system reports, replayed to every new listener. Main thread only.
class WatchConnectivityStatusUseCase
{
public:
    virtual ~WatchConnectivityStatusUseCase() = default;
    virtual Stream<Result<ConnectivityStatus>> call() = 0;
    /// The value last delivered; none before the first.
    virtual std::optional<Result<ConnectivityStatus>> latest() const = 0;
};

} // namespace zavro
