#pragma once

#include "data/repositories/voice/voice_wire.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// The ICE candidates of each peer that arrive before the peer's remote description is
/// installed, and which peers have one.
/// - A peer's queue keeps its newest 64 candidates; an older one goes first.
/// - `take` hands the queue over once and empties it.
/// - `forget` drops what a peer had: its queue and its remote description.
/// Owned by the voice engine; main thread only.
class VoiceIceQueue
{
public:
    bool hasRemoteDescription(const std::string &peerId) const
    {
        return m_remoteDescription.count(peerId) > 0;
    }
    void setRemoteDescription(const std::string &peerId) { m_remoteDescription.insert(peerId); }
    void hold(const std::string &peerId, VoiceIceCandidate candidate);
    std::vector<VoiceIceCandidate> take(const std::string &peerId);
    std::size_t count(const std::string &peerId) const;
    void forget(const std::string &peerId);

private:
    std::map<std::string, std::vector<VoiceIceCandidate>> m_pending;
    std::set<std::string> m_remoteDescription;
};

} // namespace zavro
