#pragma once

#include "app/features/voice/active_voice_cubit.h"
#include "app/features/voice/voice_channels_cubit.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class ActiveVoiceSessionImpl;
class AuthStateRepository;
class PermissionContextSource;
class PermissionService;
class RecorderVoiceTransport;
class ServiceLocator;
class TaskSet;
struct AuthState;
struct VoiceMediaAvailability;

/// What the voice panel works with, each asked of the App's locator once as the panel is made.
struct VoicePanelServices
{
    /// The box's channel list and channel creation.
    std::shared_ptr<RecorderVoiceTransport> transport;
    /// The one active channel of the App, which a join starts.
    std::shared_ptr<ActiveVoiceSessionImpl> session;
    /// What the installation's audio components lack; a join waits until they are there.
    std::shared_ptr<VoiceMediaAvailability> media;
    /// Whether the user may create a channel in the shown session.
    std::shared_ptr<PermissionContextSource> contexts;
    std::shared_ptr<PermissionService> permissions;
    /// The signed-in account, whose name the other members hear as the joiner's.
    std::shared_ptr<AuthStateRepository> auth;
};

/// What the workspace's voice side menu shows: the session's channel list (with its own list
/// state, made when the list shows and closed when it goes) or the active channel, and the
/// verbs of both. Main thread only; owned by the workspace's menu.
class VoicePanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the workspace menu")
    Q_PROPERTY(zavro::VoiceChannelsCubit *channels READ channels NOTIFY changed)
    Q_PROPERTY(zavro::ActiveVoiceCubit *active READ active NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    /// Why voice cannot run on this computer; empty when it can. No channel is joined then.
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY changed)
public:
    explicit VoicePanelModel(VoicePanelServices services, QObject *parent = nullptr);
    /// The panel's services as the App registered them.
    static VoicePanelServices servicesFrom(ServiceLocator &locator);
    ~VoicePanelModel() override;

    /// `mode` "channels" or "active" (anything else shows nothing) for the session of `entityId`
    /// on the box `recorderId`.
    void show(const QString &mode, const std::string &sessionId, const std::string &entityId,
              const std::optional<std::string> &recorderId);

    VoiceChannelsCubit *channels() const { return m_channels.get(); }
    ActiveVoiceCubit *active() const { return m_active.data(); }
    bool canCreate() const { return m_canCreate; }
    QString unavailableText() const;

    /// Starts the channel through the voice session, as the signed-in user.
    Q_INVOKABLE void join(const QString &channelId, const QString &channelName);
    /// A trimmed non-empty name creates the channel; the outcome is not shown.
    Q_INVOKABLE void createChannel(const QString &name);

    /// The account's name, trimmed; "Coach" in the current language when there is none.
    static QString joinDisplayName(const std::optional<AuthState> &auth);
    static VoiceServiceTexts serviceTexts(const QString &channelName);

Q_SIGNALS:
    void changed();

private:
    VoicePanelServices m_services;
    std::unique_ptr<VoiceChannelsCubit> m_channels;
    std::string m_channelsSession;
    QPointer<ActiveVoiceCubit> m_active;
    std::string m_sessionId;
    bool m_canCreate = false;
    std::unique_ptr<TaskSet> m_joins;
};

} // namespace zavro
