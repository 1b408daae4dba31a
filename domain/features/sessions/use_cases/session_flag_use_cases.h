#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

class SessionRepository;

// The switches of a session's settings. The views send the negation of the value they show; a
// session that no longer exists is reported as not found.

struct SetSessionUploadExcludedRequest
{
    bool excluded = false;
    std::string sessionId;
};

class SetSessionUploadExcludedUseCase
{
public:
    explicit SetSessionUploadExcludedUseCase(SessionRepository &sessions) : m_sessions(sessions) {}
    QCoro::Task<Result<void>> call(SetSessionUploadExcludedRequest request);

private:
    SessionRepository &m_sessions;
};

struct SetSessionPlayerAudioRequest
{
    bool enabled = true;
    std::string sessionId;
};

class SetSessionPlayerAudioUseCase
{
public:
    explicit SetSessionPlayerAudioUseCase(SessionRepository &sessions) : m_sessions(sessions) {}
    QCoro::Task<Result<void>> call(SetSessionPlayerAudioRequest request);

private:
    SessionRepository &m_sessions;
};

struct SetSessionPlayerAccessRequest
{
    bool released = false;
    std::string sessionId;
};

class SetSessionPlayerAccessUseCase
{
public:
    explicit SetSessionPlayerAccessUseCase(SessionRepository &sessions) : m_sessions(sessions) {}
    QCoro::Task<Result<void>> call(SetSessionPlayerAccessRequest request);

private:
    SessionRepository &m_sessions;
};

} // namespace zavro
