/*
 * Holds ICE candidates per peer, up to a fixed limit, and hands them over in the order they
 * arrived.
 */
#include "app/features/voice/voice_ice_queue.h"

namespace zavro {

namespace {

constexpr std::size_t maxQueuedIce = 64;

} // namespace

void VoiceIceQueue::hold(const std::string &peerId, VoiceIceCandidate candidate)
{
    auto &queue = m_pending[peerId];
    // The oldest is at the front: the 65th candidate pushes out the first, and the queue stays at
    // 64.
    if (queue.size() >= maxQueuedIce)
        queue.erase(queue.begin());
    queue.push_back(std::move(candidate));
}

std::vector<VoiceIceCandidate> VoiceIceQueue::take(const std::string &peerId)
{
    const auto it = m_pending.find(peerId);
    if (it == m_pending.end())
        return {};
    // Moved out before the erase, which destroys the entry and invalidates the iterator.
    auto queued = std::move(it->second);
    m_pending.erase(it);
    return queued;
}

std::size_t VoiceIceQueue::count(const std::string &peerId) const
{
    const auto it = m_pending.find(peerId);
    return it == m_pending.end() ? 0 : it->second.size();
}

void VoiceIceQueue::forget(const std::string &peerId)
{
    m_pending.erase(peerId);
    m_remoteDescription.erase(peerId);
}

} // namespace zavro
