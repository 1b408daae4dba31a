/*
 * Decides what the voice menu shows and passes its actions on. show() compares the wanted mode,
 * session and permission with what is held, and reports all differences with a single changed().
 * join() and createChannel() then act on the session and the list that the last show() left
 * behind. The channel list is owned here, while the active cubit belongs to the voice session and
 * is only pointed at.
 */
#include "app/features/voice/voice_panel_model.h"

#include "app/features/voice/active_voice_session_impl.h"
#include "app/features/voice/voice_engine_factory.h"

#include "domain/features/account/auth_state_repository.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include "core/async/task_set.h"
#include "core/locator/service_locator.h"

#include <QStringList>

namespace zavro {

namespace {

// Takes everything by value: the copies live in the coroutine's frame, so the session and the
// texts stay valid through the wait, whatever becomes of the caller's temporaries.
QCoro::Task<> startChannel(std::shared_ptr<ActiveVoiceSessionImpl> session, std::string channelId,
                           std::string channelName, std::string displayName,
                           VoiceServiceTexts texts, std::string sessionId)
{
    auto start = session->start(std::move(channelId), std::move(channelName),
                                std::move(displayName), std::move(texts), std::move(sessionId));
    (void)co_await std::move(start);
}

} // namespace

VoicePanelModel::VoicePanelModel(VoicePanelServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_joins(std::make_unique<TaskSet>())
{}

VoicePanelServices VoicePanelModel::servicesFrom(ServiceLocator &locator)
{
    VoicePanelServices s;
    s.transport = locator.get<RecorderVoiceTransport>();
    s.session = locator.get<ActiveVoiceSessionImpl>();
    s.media = locator.get<VoiceMediaAvailability>();
    s.contexts = locator.get<PermissionContextSource>();
    s.permissions = locator.get<PermissionService>();
    s.auth = locator.get<AuthStateRepository>();
    return s;
}

VoicePanelModel::~VoicePanelModel()
{
    if (m_channels)
        m_channels->close();
}

void VoicePanelModel::show(const QString &mode, const std::string &sessionId,
                           const std::string &entityId,
                           const std::optional<std::string> &recorderId)
{
    bool updated = false;
    m_sessionId = sessionId;
    const bool listShows = mode == QStringLiteral("channels");
    // Showing the channels of the same session again keeps the list as loaded. Any other mode or
    // session closes it, and a change from one session to another makes a new list below in the
    // same call.
    if (!listShows || m_channelsSession != sessionId) {
        if (m_channels) {
            m_channels->close();
            m_channels.reset();
            m_channelsSession.clear();
            updated = true;
        }
    }
    if (listShows && !m_channels) {
        m_channels = std::make_unique<VoiceChannelsCubit>(sessionId, m_services.transport);
        m_channelsSession = sessionId;
        updated = true;
    }
    ActiveVoiceCubit *active = nullptr;
    if (mode == QStringLiteral("active"))
        active = m_services.session->activeCubit().get();
    // m_active reads as null once its cubit is destroyed, so the comparison is never made with a
    // dangling pointer.
    if (active != m_active.data()) {
        m_active = active;
        updated = true;
    }
    // Decided afresh on each call from the current context, the entity and the recorder, so a
    // changed permission reaches the views with the next show().
    const bool canCreate =
        m_services.permissions
            ->decide(m_services.contexts->current(), Permission::CreateVoiceChannel,
                     SessionScope{entityId, recorderId})
            .isAllowed();
    if (canCreate != m_canCreate) {
        m_canCreate = canCreate;
        updated = true;
    }
    // Emitted after all fields are set, so that a handler reads the list, the active channel and
    // the permission of the same call. A repeated call that changes none of them emits nothing.
    if (updated)
        Q_EMIT changed();
}

QString VoicePanelModel::joinDisplayName(const std::optional<AuthState> &auth)
{
    // A name of blanks trims to nothing and gets the same fallback as a missing account.
    const auto name = auth ? QString::fromStdString(auth->session.name).trimmed() : QString();
    return name.isEmpty() ? tr("Coach") : name;
}

VoiceServiceTexts VoicePanelModel::serviceTexts(const QString &channelName)
{
    return {tr("Intercom active").toStdString(),
            tr("Channel \"%1\" is open").arg(channelName).toStdString(),
            tr("Intercom").toStdString()};
}

QString VoicePanelModel::unavailableText() const
{
    const auto &media = m_services.media;
    if (media->available())
        return {};
    QStringList names;
    for (const auto &name : media->missingElements)
        names.push_back(QString::fromStdString(name));
    // The missing elements are joined into one placeholder: "a" and "b" appear as "a, b".
    return tr("Intercom is not available on this computer: the audio components %1 are missing.")
        .arg(names.join(QStringLiteral(", ")));
}

void VoicePanelModel::join(const QString &channelId, const QString &channelName)
{
    // Without its media a joined channel would show as connected and carry no sound.
    if (!unavailableText().isEmpty())
        return;
    // Read at each join rather than kept, so the name is that of the account signed in at this
    // moment.
    const std::optional<AuthState> auth = m_services.auth->current();
    // The session id is copied into the task, so a later show() for another session does not
    // redirect a join that is under way.
    m_joins->start(startChannel(m_services.session, channelId.toStdString(),
                                channelName.toStdString(), joinDisplayName(auth).toStdString(),
                                serviceTexts(channelName), m_sessionId));
}

void VoicePanelModel::createChannel(const QString &name)
{
    // Creation goes through the shown list, which reloads itself on success; while no list is
    // shown, the request is dropped.
    if (m_channels)
        m_channels->create(name);
}

} // namespace zavro

#include "moc_voice_panel_model.cpp"
