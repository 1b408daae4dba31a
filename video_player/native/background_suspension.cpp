/*
 * Runs suspend and resume requests as a chain of steps, each of which starts once the step before
 * it has settled. The shared state holds the end of the chain: enqueue() swaps in a new tail,
 * starts a step that waits for the old one, and gives the caller a task bound to that step's own
 * outcome.
 */
#include "video_player/native/background_suspension.h"

#include "video_player/async/completer.h"

namespace zavro {

struct BackgroundSuspension::State
{
    Suspendable suspendable;
    Completer<> tail;
    bool suspended = false;
    bool playWhenResumed = false;
};

namespace {

using SuspensionState = BackgroundSuspension::State;

QCoro::Task<> runStep(std::shared_ptr<SuspensionState> state, Completer<> previous,
                      Completer<> done, bool suspending)
{
    try {
        co_await previous;
    } catch (...) {
    }
    std::exception_ptr error;
    try {
        if (suspending) {
            if (state->suspendable.isPlaying()) {
                state->playWhenResumed = true;
                co_await state->suspendable.pause();
            }
        } else {
            // The flag falls when the step runs, not when resume() is called. A play request made
            // while this step is still queued is therefore deferred and picked up just below.
            state->suspended = false;
            if (state->playWhenResumed) {
                state->playWhenResumed = false;
                co_await state->suspendable.play();
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        done.fail(error);
    else
        done.complete();
}

QCoro::Task<> awaitStep(Completer<> step)
{
    co_await step;
}

// The queue tail swallows a step's error so that later steps still run.
QCoro::Task<> settle(Completer<> step, Completer<> tail)
{
    try {
        co_await step;
    } catch (...) {
    }
    tail.complete();
}

QCoro::Task<> enqueue(const std::shared_ptr<SuspensionState> &state, bool suspending)
{
    Completer<> step;
    Completer<> newTail;
    auto previous = std::exchange(state->tail, newTail);
    runStep(state, previous, step, suspending);
    settle(step, newTail);
    return awaitStep(step);
}

} // namespace

BackgroundSuspension::BackgroundSuspension(Suspendable suspendable)
    : m_state(std::make_shared<SuspensionState>())
{
    m_state->suspendable = std::move(suspendable);
    // With nothing queued yet the tail must already be complete, or the first step would wait
    // forever.
    m_state->tail.complete();
}

BackgroundSuspension::~BackgroundSuspension() = default;

QCoro::Task<> BackgroundSuspension::suspend()
{
    // Nothing is queued here: the caller waits for the last queued step, whose error the tail has
    // already swallowed.
    if (m_state->suspended)
        return awaitStep(m_state->tail);
    m_state->suspended = true;
    // Drops a play remembered earlier; the queued step sets it again if it finds the engine
    // playing.
    m_state->playWhenResumed = false;
    return enqueue(m_state, true);
}

QCoro::Task<> BackgroundSuspension::resume()
{
    if (!m_state->suspended)
        return awaitStep(m_state->tail);
    return enqueue(m_state, false);
}

bool BackgroundSuspension::deferPlay()
{
    if (!m_state->suspended)
        return false;
    m_state->playWhenResumed = true;
    return true;
}

void BackgroundSuspension::cancelDeferredPlay()
{
    m_state->playWhenResumed = false;
}

void BackgroundSuspension::reset()
{
    m_state->suspended = false;
    m_state->playWhenResumed = false;
}

bool BackgroundSuspension::isSuspended() const
{
    return m_state->suspended;
}

} // namespace zavro
