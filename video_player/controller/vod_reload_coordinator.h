#pragma once

#include "video_player/async/completer.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace zavro {

/// Serialises the VOD player's end-of-archive handling and silent reloads: one piece of work at a
/// time in arrival order, one completion per source generation, and the memory of a playlist end
/// that a reload found unchanged. Main thread; owned by its controller.
class VodReloadCoordinator
{
public:
    using Work = std::function<QCoro::Task<>()>;

    VodReloadCoordinator();
    ~VodReloadCoordinator();

    /// Queues `work` unless disposed or that generation's completion is already queued; the
    /// returned task carries the work's error, the queue itself never stops on one.
    QCoro::Task<> runCompletion(int generation, Work work);
    QCoro::Task<> runError(Work work);
    void blockUnchangedEnd(std::chrono::milliseconds end, int generation);
    bool isUnchangedEndBlocked(std::chrono::milliseconds end, int generation) const;
    bool hasBlock() const;
    /// Clears the block unless it matches `end` in `generation`.
    void resetUnless(std::chrono::milliseconds end, int generation);
    void resetUnchangedEnd();
    void dispose();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zavro
