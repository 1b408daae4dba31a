#pragma once

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class ActiveVoiceSession;
class OpenSessionPlayerHold;
class SessionSyncChannelSubscriber;
class SportEngineProjectorRunner;
class TaskSet;
class WorkspacePageBuilder;

/// What a workspace page holds of its session while it is open: the session's push channel and
/// the sport engine projector's subscription (started in `tasks`, not awaited), and the hold that
/// keeps the session's downloaded video from being evicted. Nothing for any other container.
/// The page lets go step by step in its own order (`releaseHold`, `leaveVoice`, `unsubscribe`),
/// each once. Main thread only.
class OpenSessionTies
{
public:
    OpenSessionTies(const WorkspacePageBuilder &builder, TaskSet &tasks);
    ~OpenSessionTies();

    void releaseHold();
    /// Leaves the voice channel when it is this session's.
    void leaveVoice();
    void unsubscribe();

private:
    TaskSet &m_tasks;
    std::optional<std::string> m_sessionId;
    std::shared_ptr<SessionSyncChannelSubscriber> m_channels;
    std::shared_ptr<SportEngineProjectorRunner> m_projector;
    std::shared_ptr<ActiveVoiceSession> m_voice;
    std::unique_ptr<OpenSessionPlayerHold> m_hold;
};

} // namespace zavro
