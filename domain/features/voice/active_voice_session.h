#pragma once

#include <string>

namespace zavro {

/// The voice channel the user is in, as the workspace sees it. Main thread only.
class ActiveVoiceSession
{
public:
    virtual ~ActiveVoiceSession() = default;

    /// Leaves the active voice channel only when it belongs to `sessionId`; any other channel,
    /// or none, stays as it is. Queued behind the other voice operations; the caller does not
    /// wait for it.
    virtual void leaveIfSession(const std::string &sessionId) = 0;
};

} // namespace zavro
