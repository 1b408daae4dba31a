#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

/// One member of a voice channel; `peerId` is also its id in the audio mesh.
struct VoiceMember
{
    std::string peerId;
    std::string name;
    bool listenOnly = false;
    bool operator==(const VoiceMember &) const = default;
};

/// A channel of a session as the box lists it; a roster with a higher `rev` replaces `members`.
struct VoiceChannelInfo
{
    std::string channelId;
    std::string name;
    bool isDefault = false;
    std::int64_t rev = 0;
    std::vector<VoiceMember> members;
    bool operator==(const VoiceChannelInfo &) const = default;
};

/// The box's answer to a join: the caller's peer id and its credential for this membership.
struct VoiceJoinResult
{
    std::string peerId;
    std::string memberToken;
    std::vector<VoiceMember> members;
    std::int64_t rev = 0;
    bool operator==(const VoiceJoinResult &) const = default;
};

enum class VoiceSignalKind { Offer, Answer, Ice };
enum class VoiceRemotePttAction { Start, End, Toggle };

/// "offer", "answer", "ice".
const char *voiceSignalKindName(VoiceSignalKind kind);
std::optional<VoiceSignalKind> voiceSignalKindFromName(const std::string &name);
/// "start", "end", "toggle".
const char *voiceRemotePttActionName(VoiceRemotePttAction action);
std::optional<VoiceRemotePttAction> voiceRemotePttActionFromName(const std::string &name);

struct VoiceRosterEvent
{
    std::string channelId;
    std::vector<VoiceMember> members;
    std::int64_t rev = 0;
    bool operator==(const VoiceRosterEvent &) const = default;
};

struct VoiceSignalEvent
{
    std::string channelId;
    std::string from;
    std::string to;
    VoiceSignalKind kind = VoiceSignalKind::Offer;
    std::string payload;
    bool operator==(const VoiceSignalEvent &) const = default;
};

struct VoiceSpeakingEvent
{
    std::string channelId;
    std::string peerId;
    bool speaking = false;
    bool operator==(const VoiceSpeakingEvent &) const = default;
};

struct VoiceRemotePttEvent
{
    std::string channelId;
    std::string targetPeerId;
    VoiceRemotePttAction action = VoiceRemotePttAction::Start;
    bool operator==(const VoiceRemotePttEvent &) const = default;
};

struct VoiceChannelLifecycleEvent
{
    std::string channelId;
    std::string name;
    bool closed = false;
    bool operator==(const VoiceChannelLifecycleEvent &) const = default;
};

/// What the box broadcasts on a session's voice channel.
using VoiceEvent = std::variant<VoiceRosterEvent, VoiceSignalEvent, VoiceSpeakingEvent,
                                VoiceRemotePttEvent, VoiceChannelLifecycleEvent>;

const std::string &voiceEventChannelId(const VoiceEvent &event);

} // namespace zavro
