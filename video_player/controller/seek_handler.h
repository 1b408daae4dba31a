#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zavro {

/// Coalesces seeks: at most one runs, and every request made meanwhile overwrites one pending
/// slot, so only the newest is carried out next however fast the user drags. The seek bar sees
/// the target at once. Main thread; owned by its controller.
class SeekHandler
{
public:
    using SeekAction = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    SeekHandler(BehaviorSubject<std::chrono::milliseconds> &position, SeekAction action);
    ~SeekHandler();

    /// Returns once the target is queued.
    void seekTo(std::chrono::milliseconds target);
    bool isSeeking() const;
    Stream<bool> seekingStream() const;
    void dispose();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zavro
