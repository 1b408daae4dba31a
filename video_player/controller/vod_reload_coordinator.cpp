/*
 * Work is serialised by a chain of completers: queue puts a new link at the tail, and runAfter
 * awaits the link before it, runs the work and completes its own. A generation stays in inFlight
 * from queuing until its work ends, which filters repeated completions. Beside the queue, the
 * state remembers one playlist end together with its generation.
 */
#include "video_player/controller/vod_reload_coordinator.h"

namespace zavro {

struct VodReloadCoordinator::State
{
    Completer<> chain;
    std::set<int> inFlight;
    std::optional<int> blockedGeneration;
    std::optional<std::chrono::milliseconds> blockedEnd;
    bool disposed = false;
};

namespace {

using ReloadState = VodReloadCoordinator::State;

QCoro::Task<> runAfter(std::shared_ptr<ReloadState> state, Completer<> previous, Completer<> link,
                       VodReloadCoordinator::Work work, std::optional<int> generation)
{
    co_await previous;
    std::exception_ptr error;
    // Tested after the wait, so work queued before a dispose is skipped while its link still
    // completes.
    if (!state->disposed) {
        try {
            co_await work();
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (generation)
        state->inFlight.erase(*generation);
    // Completed before the error is rethrown, so a failed work does not hold up the next one.
    link.complete();
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> queue(const std::shared_ptr<ReloadState> &state, VodReloadCoordinator::Work work,
                    std::optional<int> generation)
{
    Completer<> link;
    auto previous = std::exchange(state->chain, link);
    return runAfter(state, previous, link, std::move(work), generation);
}

QCoro::Task<> nothing()
{
    co_return;
}

} // namespace

VodReloadCoordinator::VodReloadCoordinator() : m_state(std::make_shared<ReloadState>())
{
    // The first queued work has no predecessor, so the chain starts out completed.
    m_state->chain.complete();
}

VodReloadCoordinator::~VodReloadCoordinator()
{
    dispose();
}

QCoro::Task<> VodReloadCoordinator::runCompletion(int generation, Work work)
{
    if (m_state->disposed || m_state->inFlight.contains(generation))
        return nothing();
    m_state->inFlight.insert(generation);
    return queue(m_state, std::move(work), generation);
}

QCoro::Task<> VodReloadCoordinator::runError(Work work)
{
    if (m_state->disposed)
        return nothing();
    return queue(m_state, std::move(work), std::nullopt);
}

void VodReloadCoordinator::blockUnchangedEnd(std::chrono::milliseconds end, int generation)
{
    if (m_state->disposed)
        return;
    m_state->blockedEnd = end;
    m_state->blockedGeneration = generation;
}

bool VodReloadCoordinator::isUnchangedEndBlocked(std::chrono::milliseconds end,
                                                 int generation) const
{
    // An empty optional equals no value, so without a block this is false.
    return m_state->blockedGeneration == generation && m_state->blockedEnd == end;
}

bool VodReloadCoordinator::hasBlock() const
{
    return m_state->blockedGeneration.has_value();
}

void VodReloadCoordinator::resetUnless(std::chrono::milliseconds end, int generation)
{
    if (hasBlock() && !isUnchangedEndBlocked(end, generation))
        resetUnchangedEnd();
}

void VodReloadCoordinator::resetUnchangedEnd()
{
    m_state->blockedEnd.reset();
    m_state->blockedGeneration.reset();
}

void VodReloadCoordinator::dispose()
{
    m_state->disposed = true;
    // A work still running erases its generation later, which does nothing on the emptied set.
    m_state->inFlight.clear();
    resetUnchangedEnd();
}

} // namespace zavro
