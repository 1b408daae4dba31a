#pragma once

#include "domain/features/voice/active_voice_session.h"

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace zavro {

class MethodChannel;
template <typename T> class SharedOutcome;

/// The texts of the notice that a channel is open, in the user's language.
struct VoiceServiceTexts
{
    std::string title;
    std::string body;
    std::string channelName;
    bool operator==(const VoiceServiceTexts &) const = default;
};

/// Keeps audio alive while a channel is open ("zavro/voice_service"). Steps run one after the
/// other; a host without a handler leaves the service not running and voice goes on.
class VoiceForegroundService
{
public:
    static constexpr const char *channelName = "zavro/voice_service";
    explicit VoiceForegroundService(MethodChannel &channel);
    ~VoiceForegroundService();

    /// Starts the service, or switches its mode; nothing when it runs in that mode already.
    QCoro::Task<> start(VoiceServiceTexts texts, bool playbackOnly);
    QCoro::Task<> stop();
    bool running() const { return m_running; }
    bool playbackOnly() const { return m_playbackOnly; }

private:
    QCoro::Task<> step(bool start, VoiceServiceTexts texts, bool playbackOnly);
    void doStart(const VoiceServiceTexts &texts, bool playbackOnly);
    void doStop();

    MethodChannel &m_channel;
    ZavroLogger m_logger{"VoiceForegroundService"};
    bool m_running = false;
    bool m_playbackOnly = false;
    std::shared_ptr<SharedOutcome<bool>> m_tail;
};

/// The low-latency Wi-Fi lock for real-time audio ("zavro/realtime_network").
class RealtimeNetworkLock
{
public:
    static constexpr const char *channelName = "zavro/realtime_network";
    explicit RealtimeNetworkLock(MethodChannel &channel) : m_channel(channel) {}
    void acquire();
    void release();
    bool held() const { return m_held; }

private:
    MethodChannel &m_channel;
    ZavroLogger m_logger{"RealtimeNetworkLock"};
    bool m_held = false;
};

/// The platform's permission facility as the voice feature needs it.
class VoicePermissionFacility
{
public:
    enum class Outcome { Granted, Limited, Denied, PermanentlyDenied, Restricted };
    virtual ~VoicePermissionFacility() = default;
    virtual QCoro::Task<Outcome> requestMicrophone() = 0;
    virtual QCoro::Task<Outcome> requestNotifications() = 0;
    /// Shows the App's page in the platform's settings.
    virtual void openAppSettings() = 0;
};

/// The desktop gates neither the microphone nor notifications per app: both count as granted,
/// and there is no settings page of the App to open.
class DesktopVoicePermissionFacility final : public VoicePermissionFacility
{
public:
    QCoro::Task<Outcome> requestMicrophone() override;
    QCoro::Task<Outcome> requestNotifications() override;
    void openAppSettings() override;

private:
    ZavroLogger m_logger{"VoicePermissionFacility"};
};

/// Asks for the microphone and, once granted, for notifications (whose outcome is ignored).
/// An error of the microphone request reaches the caller.
QCoro::Task<MicPermission> requestMicPermission(std::shared_ptr<VoicePermissionFacility> facility);

} // namespace zavro
