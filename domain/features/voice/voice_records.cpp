/*
 * Translates voice enums to their text names and back, and reads the channel id out of any event.
 * Names match exactly, so "Offer" is not recognised.
 */
#include "domain/features/voice/voice_records.h"

namespace zavro {

const char *voiceSignalKindName(VoiceSignalKind kind)
{
    switch (kind) {
    case VoiceSignalKind::Offer: return "offer";
    case VoiceSignalKind::Answer: return "answer";
    case VoiceSignalKind::Ice: return "ice";
    }
    // A value that no case covers reads as an offer, whereas an unknown name in the other
    // direction gives nullopt.
    return "offer";
}

std::optional<VoiceSignalKind> voiceSignalKindFromName(const std::string &name)
{
    if (name == "offer")
        return VoiceSignalKind::Offer;
    if (name == "answer")
        return VoiceSignalKind::Answer;
    if (name == "ice")
        return VoiceSignalKind::Ice;
    return std::nullopt;
}

const char *voiceRemotePttActionName(VoiceRemotePttAction action)
{
    switch (action) {
    case VoiceRemotePttAction::Start: return "start";
    case VoiceRemotePttAction::End: return "end";
    case VoiceRemotePttAction::Toggle: return "toggle";
    }
    return "start";
}

std::optional<VoiceRemotePttAction> voiceRemotePttActionFromName(const std::string &name)
{
    if (name == "start")
        return VoiceRemotePttAction::Start;
    if (name == "end")
        return VoiceRemotePttAction::End;
    if (name == "toggle")
        return VoiceRemotePttAction::Toggle;
    return std::nullopt;
}

const std::string &voiceEventChannelId(const VoiceEvent &event)
{
    // The explicit reference return type avoids returning a copy that would dangle. The result
    // lives only as long as the event, and every alternative must have a channelId.
    return std::visit([](const auto &e) -> const std::string & { return e.channelId; }, event);
}

} // namespace zavro
