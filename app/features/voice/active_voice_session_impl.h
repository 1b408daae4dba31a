#pragma once

#include "app/features/voice/active_voice_cubit.h"
#include "app/features/voice/voice_serial_chain.h"

#include "domain/features/voice/active_voice_session.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

/// What the session builds each channel from; the factories are asked at each start, so the
/// transport and the feature switches come from the locator when they are there.
struct ActiveVoiceSessionDeps
{
    std::function<std::shared_ptr<WebRtcVoiceEngine>()> engineFactory;
    std::function<std::shared_ptr<RecorderVoiceTransport>()> transport;
    std::function<std::shared_ptr<FeatureAvailabilityService>()> features;
    std::shared_ptr<VoicePermissionFacility> permissions;
    MethodChannelRegistry *channels = nullptr;
    std::shared_ptr<TimerSource> timers;
};

/// The one voice channel of the App: starts a channel (leaving the one before), leaves it when
/// its session's page closes, and cleans up a channel that reached `left` by itself. Its steps
/// run one after the other. Main thread only; one per process.
class ActiveVoiceSessionImpl final : public ActiveVoiceSession,
                                     public std::enable_shared_from_this<ActiveVoiceSessionImpl>
{
public:
    explicit ActiveVoiceSessionImpl(ActiveVoiceSessionDeps deps);
    ~ActiveVoiceSessionImpl() override;

    QCoro::Task<std::shared_ptr<ActiveVoiceCubit>>
    start(std::string channelId, std::string channelName, std::string displayName,
          VoiceServiceTexts texts, std::string sessionId);
    QCoro::Task<> leaveIfSessionNow(std::string sessionId);
    void leaveIfSession(const std::string &sessionId) override;

    std::shared_ptr<ActiveVoiceCubit> activeCubit() const { return m_active; }
    const std::optional<std::string> &activeSessionId() const { return m_activeSessionId; }
    std::shared_ptr<ActiveVoiceChannel> activeChannel() const override { return m_channel; }
    Stream<bool> watchChanges() const override { return m_changes.stream(); }
    bool backgroundNetworkHeld() const { return m_backgroundNetwork; }
    /// Leaves what is active and stops following; for the end of the process and tests.
    QCoro::Task<> shutdown();
    /// At quit, while the event loop still turns: leaves the active channel, so the box does
    /// not keep this device as a member, waiting at most `bound` for it. Returns at once when
    /// no channel is active.
    void leaveBeforeQuit(std::chrono::milliseconds bound);

private:
    QCoro::Task<std::shared_ptr<ActiveVoiceCubit>>
    doStart(std::string channelId, std::string channelName, std::string displayName,
            VoiceServiceTexts texts, std::string sessionId);
    QCoro::Task<> doLeave();
    QCoro::Task<> clear(std::weak_ptr<ActiveVoiceCubit> cubit);
    void setBackgroundNetworkHeld(bool held);
    void notify();

    ActiveVoiceSessionDeps m_deps;
    ZavroLogger m_log{"ActiveVoiceSession"};
    VoiceSerialChain m_chain;
    std::shared_ptr<ActiveVoiceCubit> m_active;
    std::shared_ptr<ActiveVoiceChannel> m_channel;
    std::optional<std::string> m_activeSessionId;
    Subscription m_leftWatch;
    bool m_backgroundNetwork = false;
    StreamController<bool> m_changes;
    TaskSet m_tasks;
};

} // namespace zavro
