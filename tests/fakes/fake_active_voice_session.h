#pragma once

#include "domain/features/voice/active_voice_session.h"

#include <string>
#include <vector>

namespace zavro {

/// The host's voice channels with none joined: it only records which sessions were left.
class FakeActiveVoiceSession : public ActiveVoiceSession
{
public:
    void leaveIfSession(const std::string &sessionId) override { left.push_back(sessionId); }
    std::vector<std::string> left;
};

} // namespace zavro
