/*
 * Decodes JSON about voice channels, members and events into typed records, and converts ICE
 * candidates to and from one line of text. Small helpers read one key at a time and give one of
 * three outcomes: absent, present with the right type, or a failure. The record decoders collect
 * those outcomes, return the first failure they check and then put defaults in place of absent
 * values. Lists are decoded element by element through the single-record decoders, so a type error
 * deep inside a member travels up and fails the channel, join answer or list around it. The
 * functions share no state, so they can be called in whatever order.
 */
#include "data/repositories/voice/voice_wire.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

Failure wrongType(const std::string &key, const char *expected)
{
    return Failure::decoding("voice field \"" + key + "\" is not " + expected);
}

// Folds a JSON null into "absent", so the typed readers below never report null as a wrong type.
// The pointer aims into `json` and is valid only while that object lives unchanged.
const Json *field(const Json &json, const std::string &key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The outer Result tells whether the type was right, the inner optional whether the key was there.
// An empty text counts as present, so {"name": ""} gives "" while {"name": null} gives nothing.
Result<std::optional<std::string>> optionalText(const Json &json, const std::string &key)
{
    const auto *value = field(json, key);
    if (!value)
        return std::optional<std::string>();
    if (!value->is_string())
        return wrongType(key, "a text");
    return std::optional<std::string>(value->get<std::string>());
}

Result<std::optional<bool>> optionalFlag(const Json &json, const std::string &key)
{
    const auto *value = field(json, key);
    if (!value)
        return std::optional<bool>();
    if (!value->is_boolean())
        return wrongType(key, "a boolean");
    return std::optional<bool>(value->get<bool>());
}

Result<std::optional<std::int64_t>> revision(const Json &json, const std::string &key)
{
    const auto *value = field(json, key);
    if (!value)
        return std::optional<std::int64_t>();
    if (value->is_number_integer())
        return std::optional<std::int64_t>(value->get<std::int64_t>());
    if (value->is_number_unsigned()) {
        const auto raw = value->get<std::uint64_t>();
        if (raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return wrongType(key, "a revision in range");
        return std::optional<std::int64_t>(static_cast<std::int64_t>(raw));
    }
    if (value->is_number_float()) {
        // Truncation goes toward zero and comes before the range check: 7.9 becomes 7 and -7.9
        // becomes -7. The range has to be checked while the value is still a double, because
        // converting one outside the int64 range is undefined behaviour. The lower bound itself is
        // allowed, since -2^63 fits exactly.
        const double raw = std::trunc(value->get<double>());
        // 2^63 is the first double above the range.
        if (!std::isfinite(raw) || raw >= 9223372036854775808.0 || raw < -9223372036854775808.0)
            return wrongType(key, "a revision in range");
        return std::optional<std::int64_t>(static_cast<std::int64_t>(raw));
    }
    return wrongType(key, "a number");
}

/// Members of a channel or join answer (`strict` false: a non-array reads as none) or of a
/// roster event (`strict` true: a non-array fails). Non-object elements are skipped.
Result<std::vector<VoiceMember>> members(const Json &json, bool strict)
{
    std::vector<VoiceMember> out;
    const auto *value = field(json, "members");
    if (!value)
        return out;
    if (!value->is_array()) {
        if (strict)
            return wrongType("members", "an array");
        return out;
    }
    for (const auto &element : *value) {
        if (!element.is_object())
            continue;
        // One object with a mistyped field fails the whole list, and the members decoded before it
        // are dropped. For [{"peerId":"a"}, 5, {"peerId":7}] the 5 is skipped, but the third
        // element makes the result a failure.
        auto member = voiceMemberFromWire(element);
        if (!member)
            return member.failure();
        out.push_back(std::move(member).value());
    }
    return out;
}

} // namespace

Result<VoiceMember> voiceMemberFromWire(const Json &json)
{
    if (!json.is_object())
        return Failure::decoding("voice member is not an object");
    auto peerId = optionalText(json, "peerId");
    auto name = optionalText(json, "name");
    auto listenOnly = optionalFlag(json, "listenOnly");
    // role and userId are read only for their type. Neither reaches the record, yet a number in
    // one of them still rejects the member.
    auto role = optionalText(json, "role");
    auto userId = optionalText(json, "userId");
    for (const auto *failed : {&peerId, &name, &role, &userId})
        if (!*failed)
            return failed->failure();
    // Checked apart from the loop above because its Result holds a bool and so has a different
    // type from the four texts.
    if (!listenOnly)
        return listenOnly.failure();
    return VoiceMember{peerId.value().value_or(""), name.value().value_or(""),
                       listenOnly.value().value_or(false)};
}

Result<VoiceChannelInfo> voiceChannelFromWire(const Json &json)
{
    if (!json.is_object())
        return Failure::decoding("voice channel is not an object");
    auto channelId = optionalText(json, "channelId");
    auto name = optionalText(json, "name");
    auto isDefault = optionalFlag(json, "isDefault");
    auto rev = revision(json, "rev");
    // The fields are all decoded before the first check, so the order of the checks below decides
    // which failure is reported. With both a mistyped channelId and a bad member, the caller hears
    // about channelId.
    auto list = members(json, false);
    if (!channelId)
        return channelId.failure();
    if (!name)
        return name.failure();
    if (!isDefault)
        return isDefault.failure();
    if (!rev)
        return rev.failure();
    if (!list)
        return list.failure();
    return VoiceChannelInfo{channelId.value().value_or(""), name.value().value_or(""),
                            isDefault.value().value_or(false), rev.value().value_or(0),
                            std::move(list).value()};
}

Result<VoiceJoinResult> voiceJoinFromWire(const Json &json)
{
    if (!json.is_object())
        return Failure::decoding("voice join answer is not an object");
    auto peerId = optionalText(json, "peerId");
    auto token = optionalText(json, "memberToken");
    auto rev = revision(json, "rev");
    auto list = members(json, false);
    if (!peerId)
        return peerId.failure();
    if (!token)
        return token.failure();
    if (!rev)
        return rev.failure();
    if (!list)
        return list.failure();
    // An absent peerId or memberToken does not fail the join; it arrives as an empty text, which
    // the caller has to tell apart from a real one.
    return VoiceJoinResult{peerId.value().value_or(""), token.value().value_or(""),
                           std::move(list).value(), rev.value().value_or(0)};
}

Result<std::vector<VoiceChannelInfo>> voiceChannelsFromWire(const Json &json)
{
    std::vector<VoiceChannelInfo> out;
    if (!json.is_object())
        return out;
    const auto it = json.find("channels");
    // Looks the key up directly, without `field`, because a null is not an array and so ends in
    // the same empty list.
    if (it == json.end() || !it->is_array())
        return out;
    for (const auto &element : *it) {
        if (!element.is_object())
            continue;
        auto channel = voiceChannelFromWire(element);
        if (!channel)
            return channel.failure();
        out.push_back(std::move(channel).value());
    }
    return out;
}

Result<std::optional<VoiceEvent>> voiceEventFromWire(const std::string &name, const Json &data)
{
    using Out = std::optional<VoiceEvent>;
    if (!data.is_object())
        return Out();
    // Comes before the name is looked at, so a channelId of the wrong type fails even an event
    // whose name is unknown.
    auto channelId = optionalText(data, "channelId");
    if (!channelId)
        return channelId.failure();
    if (!channelId.value())
        return Out();
    const std::string id = *channelId.value();

    if (name == "voice:roster") {
        auto rev = revision(data, "rev");
        if (!rev)
            return rev.failure();
        // Strict, so a mistyped member list fails the event and cannot pass for a roster with
        // nobody in it. An absent or null list still gives an empty roster.
        auto list = members(data, true);
        if (!list)
            return list.failure();
        return Out(VoiceRosterEvent{id, std::move(list).value(), rev.value().value_or(0)});
    }
    if (name == "voice:signal") {
        auto kind = optionalText(data, "kind");
        auto from = optionalText(data, "from");
        auto to = optionalText(data, "to");
        auto payload = optionalText(data, "payload");
        for (const auto *failed : {&kind, &from, &to, &payload})
            if (!*failed)
                return failed->failure();
        // Presence is what counts here: an empty payload goes through, an absent one drops the
        // event without a failure.
        if (!kind.value() || !from.value() || !to.value() || !payload.value())
            return Out();
        // A kind that is a text but not a known name is dropped like an unknown event, whereas a
        // kind that is not a text has already failed above.
        const auto parsed = voiceSignalKindFromName(*kind.value());
        if (!parsed)
            return Out();
        return Out(VoiceSignalEvent{id, *from.value(), *to.value(), *parsed, *payload.value()});
    }
    if (name == "voice:speaking") {
        auto peerId = optionalText(data, "peerId");
        auto speaking = optionalFlag(data, "speaking");
        if (!peerId)
            return peerId.failure();
        if (!speaking)
            return speaking.failure();
        // Only peerId is required. An event without "speaking" is passed on as not speaking.
        if (!peerId.value())
            return Out();
        return Out(VoiceSpeakingEvent{id, *peerId.value(), speaking.value().value_or(false)});
    }
    if (name == "voice:remote-ptt") {
        auto target = optionalText(data, "targetPeerId");
        auto action = optionalText(data, "action");
        if (!target)
            return target.failure();
        if (!action)
            return action.failure();
        if (!target.value() || !action.value())
            return Out();
        const auto parsed = voiceRemotePttActionFromName(*action.value());
        if (!parsed)
            return Out();
        return Out(VoiceRemotePttEvent{id, *target.value(), *parsed});
    }
    if (name == "voice:channel") {
        auto channelName = optionalText(data, "name");
        auto closed = optionalFlag(data, "closed");
        if (!channelName)
            return channelName.failure();
        if (!closed)
            return closed.failure();
        // Both values are optional, so an event that carries just a channelId reads as an unnamed
        // channel that is not closed.
        return Out(VoiceChannelLifecycleEvent{id, channelName.value().value_or(""),
                                              closed.value().value_or(false)});
    }
    return Out();
}

// Nothing is escaped, so neither text may contain '|': `parseVoiceIce` accepts exactly two
// separators. Candidate "c" with sdpMid "0" and index 1 becomes "c|0|1".
std::string encodeVoiceIce(const VoiceIceCandidate &candidate)
{
    return candidate.candidate + "|" + candidate.sdpMid + "|" +
           std::to_string(candidate.sdpMLineIndex);
}

std::optional<VoiceIceCandidate> parseVoiceIce(const std::string &payload)
{
    const auto first = payload.find('|');
    if (first == std::string::npos)
        return std::nullopt;
    const auto second = payload.find('|', first + 1);
    // The second search rejects a fourth part. When the second '|' is the last character, the
    // search starts at the end of the text and finds nothing, and the empty index is refused
    // further down.
    if (second == std::string::npos || payload.find('|', second + 1) != std::string::npos)
        return std::nullopt;
    const std::string index = payload.substr(second + 1);
    int value = 0;
    const auto *begin = index.data();
    const auto *end = index.data() + index.size();
    const auto parsed = std::from_chars(begin, end, value);
    // `from_chars` stops at the first character it cannot use, so comparing with `end` refuses
    // "1x". A leading space or plus sign fails as well, and a number too large for int sets `ec`.
    // A minus sign is accepted.
    if (index.empty() || parsed.ec != std::errc() || parsed.ptr != end)
        return std::nullopt;
    // For "c||0" the separators are at 1 and 2, so the middle part has length 2 - 1 - 1 = 0 and
    // comes out as an empty sdpMid.
    return VoiceIceCandidate{payload.substr(0, first),
                             payload.substr(first + 1, second - first - 1), value};
}

std::string normalizeSdp(std::string sdp)
{
    // The empty check guards `back()`, which must not be called on an empty string, and keeps an
    // empty SDP empty.
    if (!sdp.empty() && sdp.back() != '\n')
        sdp += "\r\n";
    return sdp;
}

} // namespace zavro
