#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

namespace zavro {

/// The loopback server the players open their videos from. Its lifecycle steps run one after
/// the other.
class MediaServer
{
public:
    virtual ~MediaServer() = default;
    /// Binds the loopback listener; a failure when no port of its range is free.
    virtual QCoro::Task<Result<void>> start() = 0;
    /// Closes the listener while the App is hidden.
    virtual QCoro::Task<Result<void>> pause() = 0;
    /// Rebinds when the listener no longer accepts connections, or binds when it is not bound.
    virtual QCoro::Task<Result<void>> resume() = 0;
};

} // namespace zavro
