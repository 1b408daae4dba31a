#pragma once

#include <chrono>
#include <memory>

namespace zavro {

class ActiveVoiceSessionImpl;
class MethodChannelRegistry;
class ServiceLocator;

/// How long quitting waits for the box to take the leave of an active voice channel.
inline constexpr auto voiceLeaveOnQuitBound = std::chrono::milliseconds{2000};

/// Registers the one `ActiveVoiceSession` (also under its own type) unless a test put one
/// there; its channels use the host channels of `toHost`.
void registerVoice(ServiceLocator &locator, MethodChannelRegistry &toHost);

/// Leaves the session's active channel when the application is about to quit, waiting at most
/// `voiceLeaveOnQuitBound`; `registerVoice` does this for the session it registers.
void leaveVoiceOnQuit(const std::shared_ptr<ActiveVoiceSessionImpl> &session);

} // namespace zavro
