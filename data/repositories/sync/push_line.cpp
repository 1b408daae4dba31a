/*
 * Joins concurrent pushes into shared requests: the first caller opens a gathering, waits for its
 * turn and sends, while callers that arrive before that turn add their changes and wait for the
 * same outcome.
 */
#include "data/repositories/sync/push_line.h"

#include "core/async/shared_outcome.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace zavro {

struct PushLine::Gathering
{
    std::vector<ChangeEntry> changes;
    std::shared_ptr<SharedOutcome<Result<void>>> outcome =
        std::make_shared<SharedOutcome<Result<void>>>();
};

QCoro::Task<Result<void>> PushLine::push(std::vector<ChangeEntry> changes, Send send)
{
    if (const auto waiting = m_gathering) {
        for (auto &change : changes)
            waiting->changes.push_back(std::move(change));
        co_return co_await SharedOutcome<Result<void>>::wait(waiting->outcome);
    }
    auto gathering = std::make_shared<Gathering>();
    gathering->changes = std::move(changes);
    m_gathering = gathering;
    // The pass is held until this coroutine ends, so the next request starts only after this one
    // was answered.
    auto pass = co_await m_line.enter();
    // From here on the request is being sent: later pushes gather behind it.
    if (m_gathering == gathering)
        m_gathering.reset();
    auto sending = std::move(gathering->changes);
    std::stable_sort(sending.begin(), sending.end(),
                     [](const ChangeEntry &a, const ChangeEntry &b) { return a.hlc < b.hlc; });
    Result<void> outcome;
    try {
        outcome = co_await send(std::move(sending));
    } catch (...) {
        // Joined pushes wait on the shared outcome, so the exception is stored there as well as
        // rethrown to the caller that sends.
        gathering->outcome->fail(std::current_exception());
        throw;
    }
    gathering->outcome->complete(outcome);
    co_return outcome;
}

} // namespace zavro
