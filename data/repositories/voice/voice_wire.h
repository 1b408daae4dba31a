#pragma once

#include "domain/features/voice/voice_records.h"

#include "core/result/result.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The box's voice objects. Keys are camelCase; a value of the wrong JSON type fails the whole
/// record, a missing one takes its default. "rev" drops its fraction.
Result<VoiceMember> voiceMemberFromWire(const nlohmann::ordered_json &json);
/// "members" that is not an array reads as none; elements that are not objects are skipped.
Result<VoiceChannelInfo> voiceChannelFromWire(const nlohmann::ordered_json &json);
Result<VoiceJoinResult> voiceJoinFromWire(const nlohmann::ordered_json &json);
/// "channels" that is not an array reads as none.
Result<std::vector<VoiceChannelInfo>> voiceChannelsFromWire(const nlohmann::ordered_json &json);

/// One event of a session's voice channel: none for an unknown name or a missing or invalid
/// required key; a failure for a value of the wrong JSON type.
Result<std::optional<VoiceEvent>> voiceEventFromWire(const std::string &name,
                                                     const nlohmann::ordered_json &data);

/// One ICE candidate as it travels in a signal: "candidate|sdpMid|sdpMLineIndex".
struct VoiceIceCandidate
{
    std::string candidate;
    std::string sdpMid;
    int sdpMLineIndex = 0;
    bool operator==(const VoiceIceCandidate &) const = default;
};
std::string encodeVoiceIce(const VoiceIceCandidate &candidate);
/// Exactly three parts and an integer last part; the middle part is kept even when empty.
std::optional<VoiceIceCandidate> parseVoiceIce(const std::string &payload);

/// Received SDP: a non-empty text not ending in a line feed gets "\r\n".
std::string normalizeSdp(std::string sdp);

} // namespace zavro
