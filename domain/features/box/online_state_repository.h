#pragma once

#include "core/stream/stream.h"
#include "domain/features/box/online_state.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

/// Reachability of the box and the server. `watch` is replayed and repeats no equal state unless
/// a refresh forces it.
class OnlineStateRepository
{
public:
    virtual ~OnlineStateRepository() = default;
    virtual Stream<OnlineState> watch() = 0;
    /// Re-polls box and server and emits with the trigger "manual_refresh:" + reason, forced.
    virtual QCoro::Task<> refreshNow(std::string reason) = 0;
};

} // namespace zavro
