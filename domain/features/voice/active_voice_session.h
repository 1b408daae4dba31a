#pragma once

#include "core/stream/stream.h"

#include <memory>
#include <string>

namespace zavro {

enum class VoiceConnectionPhase { Joining, Connected, Reconnecting, Left };
enum class PttState { Disabled, Idle, Holding, Locked };

/// What the workspace sees of the joined channel's state.
struct ActiveVoiceState
{
    VoiceConnectionPhase phase = VoiceConnectionPhase::Joining;
    PttState ptt = PttState::Disabled;
    bool operator==(const ActiveVoiceState &) const = default;
};

/// The joined voice channel: its state and push to talk. Main thread only.
class ActiveVoiceChannel
{
public:
    virtual ~ActiveVoiceChannel() = default;
    virtual ActiveVoiceState state() const = 0;
    /// The current state first, then each change.
    virtual Stream<ActiveVoiceState> watchState() const = 0;
    /// Push to talk down and up.
    virtual void pressTalk() = 0;
    virtual void releaseTalk() = 0;
};

/// The voice channel the user is in, as the workspace sees it. Main thread only.
class ActiveVoiceSession
{
public:
    virtual ~ActiveVoiceSession() = default;

    /// Leaves the active voice channel only when it belongs to `sessionId`; any other channel,
    /// or none, stays as it is. Queued behind the other voice operations; the caller does not
    /// wait for it.
    virtual void leaveIfSession(const std::string &sessionId) = 0;

    /// The joined channel, or none while no channel is joined.
    virtual std::shared_ptr<ActiveVoiceChannel> activeChannel() const { return nullptr; }
    /// Tells of every join and leave; a session that knows no channels never does.
    virtual Stream<bool> watchChanges() const { return Stream<bool>(); }
};

} // namespace zavro
