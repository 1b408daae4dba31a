/*
 * Queued seeks pass through one coroutine that drains a single slot. seekTo shows the target in
 * the borrowed position subject, fills the slot and starts seekLoop if none runs; the loop empties
 * the slot, awaits the action and looks again. The loop shares ownership of the state, so it can
 * still finish after the handler is gone.
 */
#include "video_player/controller/seek_handler.h"

#include "video_player/async/error_type.h"
#include "video_player/async/player_clock.h"

namespace zavro {

using std::chrono::milliseconds;

struct SeekHandler::State
{
    ZavroLogger log{"SeekHandler"};
    BehaviorSubject<milliseconds> *position = nullptr;
    SeekAction action;
    BehaviorSubject<bool> seeking{false};
    std::optional<milliseconds> pending;
    bool running = false;
    bool disposed = false;
};

namespace {

using SeekState = SeekHandler::State;

QCoro::Task<> seekLoop(std::shared_ptr<SeekState> state)
{
    state->running = true;
    while (!state->disposed && state->pending) {
        // Emptied before the await, so a target set meanwhile counts as new: with 5 s running,
        // requests for 8 s and then 9 s leave just 9 s to run.
        const auto target = *std::exchange(state->pending, std::nullopt);
        if (!state->seeking.isClosed() && !state->seeking.value())
            state->seeking.add(true);
        try {
            co_await state->action(target);
            state->log.debug(std::string("Seek Action complete. Pending seek = ") +
                             (state->pending ? "true" : "false"));
        } catch (...) {
            state->log.warning("Seek action failed: " + errorTypeName(std::current_exception()));
        }
    }
    state->running = false;
    if (!state->seeking.isClosed() && state->seeking.value())
        state->seeking.add(false);
}

} // namespace

SeekHandler::SeekHandler(BehaviorSubject<milliseconds> &position, SeekAction action)
    : m_state(std::make_shared<SeekState>())
{
    m_state->position = &position;
    m_state->action = std::move(action);
}

SeekHandler::~SeekHandler()
{
    dispose();
}

bool SeekHandler::isSeeking() const
{
    return m_state->seeking.value();
}

Stream<bool> SeekHandler::seekingStream() const
{
    return m_state->seeking.stream();
}

void SeekHandler::seekTo(milliseconds target)
{
    auto &s = *m_state;
    if (s.disposed) {
        s.log.debug("SeekTo " + formatLogDuration(target) + " ignored: handler disposed.");
        return;
    }
    // Compares with the waiting target, not with the one being carried out.
    if (s.pending == target) {
        s.log.debug("SeekTo " + formatLogDuration(target) + " is already pending.");
        return;
    }
    if (!s.position->isClosed())
        s.position->add(target);
    // Must precede seekLoop, which would otherwise find an empty slot and end.
    s.pending = target;
    if (!s.running)
        seekLoop(m_state);
}

void SeekHandler::dispose()
{
    if (m_state->disposed)
        return;
    m_state->log.debug("Disposing SeekHandler.");
    // A running action is not interrupted; the loop sees the flag when it returns.
    m_state->disposed = true;
    m_state->pending.reset();
    m_state->seeking.close();
}

} // namespace zavro
