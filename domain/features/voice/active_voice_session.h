#pragma once

#include "domain/features/voice/voice_records.h"

#include "core/result/failure.h"
#include "core/stream/stream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

enum class VoiceConnectionPhase { Joining, Connected, Reconnecting, Left };
enum class PttState { Disabled, Idle, Holding, Locked };
enum class MicPermission { Granted, Denied, PermanentlyDenied };

/// The joined channel as the voice views and the workspace show it.
struct ActiveVoiceState
{
    std::string channelId;
    std::string channelName;
    VoiceConnectionPhase phase = VoiceConnectionPhase::Joining;
    PttState ptt = PttState::Disabled;
    MicPermission micPermission = MicPermission::Granted;
    /// The user included.
    std::vector<VoiceMember> members;
    /// Only what the box reports; the user's own talking is `ptt`.
    std::set<std::string> speakingPeers;
    /// Smoothed incoming level per peer, 0 to 1.
    std::map<std::string, double> incomingAudioLevels;
    std::int64_t rev = 0;
    std::optional<std::string> selfPeerId;
    bool duckVideo = true;
    /// Why the join failed.
    std::optional<Failure> failure;

    bool operator==(const ActiveVoiceState &other) const
    {
        const bool sameFailure = failure.has_value() == other.failure.has_value() &&
                                 (!failure || failure->isSameAs(*other.failure));
        return channelId == other.channelId && channelName == other.channelName &&
               phase == other.phase && ptt == other.ptt && micPermission == other.micPermission &&
               members == other.members && speakingPeers == other.speakingPeers &&
               incomingAudioLevels == other.incomingAudioLevels && rev == other.rev &&
               selfPeerId == other.selfPeerId && duckVideo == other.duckVideo && sameFailure;
    }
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
