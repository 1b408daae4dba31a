#pragma once

#include "app/features/voice/voice_kinds.h"
#include "app/features/voice/voice_platform_services.h"
#include "app/features/voice/voice_serial_chain.h"
#include "app/features/voice/web_rtc_voice_engine.h"

#include "domain/features/voice/active_voice_session.h"
#include "domain/features/voice/recorder_voice_transport.h"

#include "core/state/cubit.h"

#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class NamedRowsModel;
class FeatureAvailabilityService;
class MethodChannelRegistry;
class OneShotTimer;
class TimerSource;
class WebRtcVoiceEngine;

/// What an active channel is built from.
struct ActiveVoiceCubitDeps
{
    std::string channelId;
    std::string channelName;
    std::string displayName;
    std::string sessionId;
    VoiceServiceTexts texts;
    std::shared_ptr<WebRtcVoiceEngine> engine;
    std::shared_ptr<RecorderVoiceTransport> transport;
    /// Whether voice is on for this user; none keeps it on.
    std::shared_ptr<FeatureAvailabilityService> features;
    std::shared_ptr<VoicePermissionFacility> permissions;
    /// The host's channels for the foreground service and the network lock; a registry of its
    /// own when none.
    MethodChannelRegistry *channels = nullptr;
    std::shared_ptr<TimerSource> timers;
    std::chrono::milliseconds heartbeatPeriod{15000};
};

/// One joined voice channel: joins listen-only and upgrades to speaking once the microphone is
/// allowed, keeps the membership alive with a heartbeat, follows the box's events, re-joins
/// after a lost connection (a re-join started before a later loss gives up) and carries push to
/// talk. Owns its engine, foreground service and network lock. Main thread only.
class ActiveVoiceCubit : public Cubit<ActiveVoiceState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("started by the voice session")
    Q_PROPERTY(QString channelName READ channelName NOTIFY stateChanged)
    Q_PROPERTY(zavro::ActiveVoiceCubit::Phase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(zavro::voice_kinds::Ptt ptt READ ptt NOTIFY stateChanged)
    Q_PROPERTY(zavro::voice_kinds::MicAccess micPermission READ micPermission NOTIFY stateChanged)
    Q_PROPERTY(bool duckVideo READ duckVideo NOTIFY stateChanged)
    /// The `members` rows keyed by peer id, so that a member's tile stays while others change.
    Q_PROPERTY(zavro::NamedRowsModel *members READ memberRows CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
public:
    enum class Phase { Joining, Connected, Reconnecting, Left };
    Q_ENUM(Phase)

    static constexpr std::chrono::milliseconds heartbeatPeriod{15000};

    explicit ActiveVoiceCubit(ActiveVoiceCubitDeps deps, QObject *parent = nullptr);
    ~ActiveVoiceCubit() override;

    /// Joins listen-only, then starts the upgrade to speaking without waiting for it. A join that
    /// throws ends in `left` with an UnknownFailure.
    QCoro::Task<> join();
    /// Leaves the channel: phase `left`.
    QCoro::Task<> leave();
    /// Ends the channel and everything it owns; posts no leave.
    QCoro::Task<> closeChannel();

    Q_INVOKABLE void pressTalk();
    Q_INVOKABLE void releaseTalk();
    Q_INVOKABLE void lockTalk();
    Q_INVOKABLE void unlockTalk();
    Q_INVOKABLE void retryMicPermission();
    Q_INVOKABLE void toggleDucking();
    Q_INVOKABLE void leaveChannel();
    Q_INVOKABLE void openAppSettings();

    QString channelName() const { return QString::fromStdString(state().channelName); }
    Phase phase() const;
    voice_kinds::Ptt ptt() const;
    /// "disabled", "idle", "holding" or "locked", for logs and tests.
    QString pttName() const;
    voice_kinds::MicAccess micPermission() const;
    bool duckVideo() const { return state().duckVideo; }
    /// Maps of "id" (the peer id), "name", "initials", "colorIndex", "self", "listenOnly",
    /// "speaking", "level".
    QVariantList members() const;
    NamedRowsModel *memberRows() const { return m_memberRows.get(); }

    const std::shared_ptr<WebRtcVoiceEngine> &engine() const { return m_deps.engine; }
    const VoiceForegroundService &foregroundService() const { return *m_foreground; }
    const RealtimeNetworkLock &networkLock() const { return *m_lock; }
    int reconnectGeneration() const { return m_generation; }

private:
    QCoro::Task<> joinChannel();
    QCoro::Task<> upgradeToSpeaking(std::string peerId, std::string memberToken);
    QCoro::Task<> runUpgrade(std::string peerId, std::string memberToken);
    void subscribeEvents();
    void onEvent(const VoiceEvent &event);
    void applyRemotePtt(VoiceRemotePttAction action);
    void startHeartbeat();
    void stopHeartbeat();
    QCoro::Task<> heartbeatTick();
    void onReady(bool ready);
    void resetMeshForReconnect();
    QCoro::Task<> runMeshReset(std::shared_ptr<SharedOutcome<bool>> done);
    QCoro::Task<> awaitMeshReset();
    QCoro::Task<> rejoin();
    void setSpeaking(bool speaking);
    QCoro::Task<> postSpeaking(bool speaking);
    QCoro::Task<> sendSignal(std::string to, VoiceSignalKind kind, std::string payload);
    VoiceSignalSender signalSender();
    void syncForegroundService();
    QCoro::Task<> applyForegroundService();
    void syncMesh(std::vector<VoiceMember> members);
    void publish(ActiveVoiceState next);

    ActiveVoiceCubitDeps m_deps;
    ZavroLogger m_log{"ActiveVoiceCubit"};
    std::unique_ptr<NamedRowsModel> m_memberRows;
    std::unique_ptr<MethodChannelRegistry> m_ownChannels;
    std::unique_ptr<VoiceForegroundService> m_foreground;
    std::unique_ptr<RealtimeNetworkLock> m_lock;
    std::optional<std::string> m_memberToken;
    std::unique_ptr<OneShotTimer> m_heartbeat;
    Subscription m_events;
    std::set<std::string> m_speaking;
    VoiceSerialChain m_foregroundChain;
    std::shared_ptr<SharedOutcome<bool>> m_meshReset;
    /// The first join while it runs: a leave waits for it, so that the member token it brings is
    /// the one whose leave the box gets.
    std::shared_ptr<SharedOutcome<bool>> m_joining;
    int m_generation = 0;
    bool m_closed = false;
    bool m_leaving = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
