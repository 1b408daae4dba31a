/*
 * Turns the connection and ICE states into the lowercase names that the voice engine writes to its
 * log.
 */
#include "app/features/voice/voice_peer_connection.h"

namespace zavro {

const char *voicePeerStateName(VoicePeerState state)
{
    switch (state) {
    case VoicePeerState::New: return "new";
    case VoicePeerState::Connecting: return "connecting";
    case VoicePeerState::Connected: return "connected";
    case VoicePeerState::Disconnected: return "disconnected";
    case VoicePeerState::Failed: return "failed";
    case VoicePeerState::Closed: return "closed";
    }
    // Reached by a value outside the enumerators, such as a cast integer. The switch has no
    // default label, so compilers can warn when a new state lacks a case.
    return "new";
}

const char *voiceIceStateName(VoiceIceState state)
{
    switch (state) {
    case VoiceIceState::New: return "new";
    case VoiceIceState::Checking: return "checking";
    case VoiceIceState::Connected: return "connected";
    case VoiceIceState::Completed: return "completed";
    case VoiceIceState::Disconnected: return "disconnected";
    case VoiceIceState::Failed: return "failed";
    case VoiceIceState::Closed: return "closed";
    }
    return "new";
}

} // namespace zavro
