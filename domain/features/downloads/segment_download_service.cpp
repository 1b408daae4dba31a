#include "domain/features/downloads/segment_download_service.h"

namespace zavro {

void SegmentRequestCancellation::cancel(std::string reason)
{
    if (m_reason)
        return;
    m_reason = std::move(reason);
    // A callback may remove others or itself; run a copy.
    const auto callbacks = std::move(m_callbacks);
    m_callbacks.clear();
    for (const auto &[id, callback] : callbacks)
        callback();
}

int SegmentRequestCancellation::onCancel(std::function<void()> callback)
{
    const int id = ++m_nextId;
    if (m_reason) {
        callback();
        return id;
    }
    m_callbacks.emplace(id, std::move(callback));
    return id;
}

void SegmentRequestCancellation::removeCallback(int id)
{
    m_callbacks.erase(id);
}

} // namespace zavro
