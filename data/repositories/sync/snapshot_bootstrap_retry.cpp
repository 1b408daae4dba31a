/*
 * Turns consecutive failures into growing waits: the failure count picks the delay, the clock
 * makes it a retry time, and both go out in the stall until clear() resets them.
 */
#include "data/repositories/sync/snapshot_bootstrap_retry.h"

#include <algorithm>

namespace zavro {

SnapshotBootstrapRetry::SnapshotBootstrapRetry(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::chrono::system_clock::now(); };
}

bool SnapshotBootstrapRetry::waiting() const
{
    return m_retryAt && m_clock() < *m_retryAt;
}

bool SnapshotBootstrapRetry::recordFailure(SyncBaselineFailure failure)
{
    ++m_failures;
    // The cap keeps the index inside the table: failure 1 waits 30 s, and failure 7 counts as 5
    // and waits 7200 s.
    const auto index = static_cast<std::size_t>(std::min(m_failures, 5) - 1);
    m_retryAt = m_clock() + delays[index];
    if (!m_stall.isClosed())
        m_stall.add(SyncBaselineStall{m_failures, failure, m_retryAt});
    return m_failures == 1;
}

int SnapshotBootstrapRetry::clear()
{
    const int count = m_failures;
    m_failures = 0;
    m_retryAt.reset();
    if (count > 0 && !m_stall.isClosed())
        m_stall.add(std::nullopt);
    return count;
}

} // namespace zavro
