/*
 * Carries the state changes of running downloads, from a segment's arrival to the end of its
 * session. An item enters through enqueue, which drops it, gives it up, holds it or passes it to
 * the queue; removeAt later takes it out and frees its key. The registry pairs a map for lookup
 * with a vector for the order, and its methods change both together. A retired state can still be
 * held elsewhere, so isCurrent checks its flag as well as its registration.
 */
#include "domain/features/downloads/active_download_state.h"

#include "core/async/shared_outcome.h"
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
    // Gathered first and inserted in one step, which keeps the given order: with c queued and a,
    // b, c given, only a and b are fresh and the queue becomes a, b, c. A key repeated within the
    // given list is dropped as well.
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
    // Once its key is gone, the same segment can be queued again. An index past the end throws
    // from at() above, before anything has changed.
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

void ActiveDownloadState::enqueue(DownloadQueueItem item)
{
    if (const auto delivered = deliveredByMedia.find(item.mediaId);
        delivered != deliveredByMedia.end() && delivered->second.count(item.segment.filename))
        return;
    if (inFlightKeys.count(item.key()))
        return;
    switch (authorization) {
    case BatchAuthorization::Denied: markFailed(item); return;
    case BatchAuthorization::Recovering: heldItems.push_back(std::move(item)); return;
    case BatchAuthorization::Granted: queue.add(std::move(item)); return;
    }
}

void ActiveDownloadState::markFailed(const DownloadQueueItem &item)
{
    failedByMedia[item.mediaId].insert_or_assign(item.segment.filename, item.segment);
}

void ActiveDownloadState::retire(const std::string &reason)
{
    // Set before the cancellations, so code they set off already finds isCurrent false.
    retired = true;
    queue.clear();
    // Cancelling may settle requests that remove themselves from the set: cancel a copy.
    const auto cancellations = activeCancellations;
    for (const auto &cancellation : cancellations)
        cancellation->cancel(reason);
    retryTimers.clear();
    pendingRetries = 0;
    liveRefreshTimers.clear();
    emitTimer.reset();
    statusHoldTimer.reset();
}

ActiveDownloadStatePtr ActiveDownloads::find(const std::string &sessionId) const
{
    const auto it = m_states.find(sessionId);
    return it == m_states.end() ? nullptr : it->second;
}

void ActiveDownloads::add(ActiveDownloadStatePtr state)
{
    const auto sessionId = state->sessionId;
    m_states.emplace(sessionId, std::move(state));
    m_order.push_back(sessionId);
}

ActiveDownloadStatePtr ActiveDownloads::remove(const std::string &sessionId)
{
    const auto it = m_states.find(sessionId);
    if (it == m_states.end())
        return nullptr;
    auto state = it->second;
    m_states.erase(it);
    std::erase(m_order, sessionId);
    return state;
}

bool ActiveDownloads::isCurrent(const ActiveDownloadStatePtr &state) const
{
    if (state->retired)
        return false;
    const auto it = m_states.find(state->sessionId);
    // Comparing pointers tells an older state from a newer one registered under the same session
    // id.
    return it != m_states.end() && it->second == state;
}

void ActiveDownloads::retireAll(const std::string &reason)
{
    for (auto &[id, state] : m_states)
        state->retire(reason);
    m_states.clear();
    m_order.clear();
}

} // namespace zavro
