#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace zavro {

/// What a background suspension pauses and plays: the owning player's current engine.
struct Suspendable
{
    std::function<QCoro::Task<>()> play;
    std::function<QCoro::Task<>()> pause;
    std::function<bool()> isPlaying;
};

/// Suspends and resumes playback in a strict order of steps while the application is hidden,
/// remembers whether to play again, and lets a play request made while suspended take effect at
/// the next resumption. Main thread; owned by its player.
class BackgroundSuspension
{
public:
    explicit BackgroundSuspension(Suspendable suspendable);
    ~BackgroundSuspension();

    /// Queued; a second suspend while suspended queues nothing. The step's error reaches only its
    /// caller; later steps still run.
    QCoro::Task<> suspend();
    QCoro::Task<> resume();
    /// True (and remembered) while suspended.
    bool deferPlay();
    void cancelDeferredPlay();
    /// Forgets the suspension and the remembered play at once.
    void reset();
    bool isSuspended() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zavro
