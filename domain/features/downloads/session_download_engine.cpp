#include "domain/features/downloads/session_download_engine.h"

#include "core/async/timer_source.h"

namespace zavro {

bool SegmentQueue::add(DownloadQueueItem item)
{
    if (!m_keys.insert(item.key()).second)
        return false;
    m_items.push_back(std::move(item));
    return true;
}

void SegmentQueue::insertAll(const std::vector<DownloadQueueItem> &items)
{
    std::vector<DownloadQueueItem> fresh;
    for (const auto &item : items)
        if (m_keys.insert(item.key()).second)
            fresh.push_back(item);
    m_items.insert(m_items.begin(), fresh.begin(), fresh.end());
}

DownloadQueueItem SegmentQueue::removeAt(std::size_t index)
{
    auto item = std::move(m_items.at(index));
    m_items.erase(m_items.begin() + std::ptrdiff_t(index));
    m_keys.erase(item.key());
    return item;
}

void SegmentQueue::clear()
{
    m_items.clear();
    m_keys.clear();
}

ActiveDownloadState::ActiveDownloadState() = default;
ActiveDownloadState::~ActiveDownloadState() = default;
ActiveDownloadState::ActiveDownloadState(ActiveDownloadState &&) noexcept = default;
ActiveDownloadState &ActiveDownloadState::operator=(ActiveDownloadState &&) noexcept = default;

SessionDownloadEngine::SessionDownloadEngine(Dependencies dependencies)
    : m_deps(std::move(dependencies)), m_backpressure(m_deps.clock)
{
    if (!m_deps.timers)
        m_deps.timers = qtTimerSource();
}

SessionDownloadEngine::~SessionDownloadEngine()
{
    *m_alive = false;
    for (auto &[id, state] : m_states)
        retire(state, "The download engine is shutting down");
    m_tasks.close();
}

void SessionDownloadEngine::retire(ActiveDownloadState &state, const std::string &reason)
{
    state.retired = true;
    state.queue.clear();
    // Cancelling may settle requests that remove themselves from the set: cancel a copy.
    const auto cancellations = state.activeCancellations;
    for (const auto &cancellation : cancellations)
        cancellation->cancel(reason);
    state.retryTimers.clear();
    state.pendingRetries = 0;
    state.liveRefreshTimers.clear();
}

} // namespace zavro
