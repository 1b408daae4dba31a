/*
 * Turns the transport's channel list and its event stream into one loadable state, and mirrors
 * that state into a row model for the views. Two paths write the state: load() replaces the
 * channels with a fetched list, and onEvent() patches a copy of the loaded view. Each state change
 * then rebuilds the rows through channels(). The coroutines resume after a wait during which the
 * cubit may have been closed or destroyed, so they check for both before they touch it again.
 */
#include "app/features/voice/voice_channels_cubit.h"

#include "app/features/voice/voice_member_text.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "core/stream/stream_guards.h"

#include <QPointer>
#include <QVariantMap>

namespace zavro {

VoiceChannelsCubit::VoiceChannelsCubit(std::string sessionId,
                                       std::shared_ptr<RecorderVoiceTransport> transport,
                                       QObject *parent)
    : Cubit<VoiceChannelsState>(LoadableLoading<VoiceChannelsView>{}, parent),
      m_sessionId(std::move(sessionId)), m_transport(std::move(transport)),
      m_channelRows(std::make_unique<NamedRowsModel>(
          QByteArrayList{"name", "memberCount", "members", "speakingName"}))
{
    // Connected before the first load starts, so that no loaded state can miss the rows.
    // channels() is empty in every state but Loaded, so a failure clears the rows too.
    connect(this, &StateContainerBase::stateChanged, this,
            [this] { m_channelRows->setRows(channels()); });
    tasks().start(load());
    bag(listenSafe<bool>(
        m_transport->watchReady(),
        [this](bool ready) {
            // A lost connection changes nothing here: the last list stays on show until the next
            // ready signal.
            if (!ready)
                return;
            // A lost connection ended the event stream: follow the new connection's events too.
            subscribeEvents();
            tasks().start(load());
        },
        [this](const Failure &f) {
            m_log.warning("voice transport ready failed: " + f.toString());
        },
        {m_log, std::string("voice channels transport ready")}));
    // A ready signal delivered during the listen call above has already subscribed; subscribing
    // again would only drop that stream and open another.
    if (!m_events.isActive())
        subscribeEvents();
}

VoiceChannelsCubit::~VoiceChannelsCubit()
{
    // The event handler captures this, so the subscription ends before the members it uses go.
    m_events.cancel();
}

void VoiceChannelsCubit::subscribeEvents()
{
    // The earlier stream is dropped first, so that onEvent() is fed by one subscription at a time.
    m_events.cancel();
    m_events = listenSafe<VoiceEvent>(
        m_transport->events(m_sessionId), [this](const VoiceEvent &event) { onEvent(event); },
        [this](const Failure &f) { m_log.warning("voice channel events failed: " + f.toString()); },
        {m_log, std::string("voice channels events")});
}

QCoro::Task<> VoiceChannelsCubit::load()
{
    QPointer<VoiceChannelsCubit> self(this);
    auto list = m_transport->listChannels(m_sessionId);
    auto loaded = co_await std::move(list);
    // self turns null when the cubit is destroyed during the wait. It has to be tested first,
    // since isClosed() already reads the object.
    if (!self || isClosed())
        co_return;
    // Read after the wait rather than before it, so that speaking events handled in the meantime
    // are counted. The pointer leads into the state and is not used after setState().
    const auto *current = std::get_if<LoadableLoaded<VoiceChannelsView>>(&state());
    if (loaded) {
        VoiceChannelsView view;
        view.channels = loaded.value();
        // The fetched list fills only the channels. Without carrying the speakers over, a reload
        // would clear every speaking mark until the next speaking event.
        if (current)
            view.speakingPeers = current->data.speakingPeers;
        setState(LoadableLoaded<VoiceChannelsView>{std::move(view)});
        co_return;
    }
    // Having no connection is not shown as a failure: a loaded list stays, a failed state goes
    // back to loading, and the next ready signal loads again.
    if (loaded.failure().kind() == FailureKind::NotAvailable) {
        m_log.debug("voice channels load deferred — no box connection yet");
        if (!current)
            setState(LoadableLoading<VoiceChannelsView>{});
        co_return;
    }
    // Any other failure replaces even a loaded list, and its speaking peers with it.
    setState(LoadableFailed<VoiceChannelsView>{loaded.failure()});
}

void VoiceChannelsCubit::onEvent(const VoiceEvent &event)
{
    // Until a list is loaded there is nothing to patch, so every event is dropped, lifecycle
    // events included.
    const auto *loaded = std::get_if<LoadableLoaded<VoiceChannelsView>>(&state());
    if (!loaded)
        return;
    auto view = loaded->data;
    // A lifecycle event is answered by fetching the whole list again rather than by editing the
    // copy, which is thrown away.
    if (std::holds_alternative<VoiceChannelLifecycleEvent>(event)) {
        tasks().start(load());
        return;
    }
    if (const auto *speaking = std::get_if<VoiceSpeakingEvent>(&event)) {
        // A repeated start or stop leaves the set as it is. Peers are kept by id alone, so a
        // speaker may be marked before a roster lists them.
        if (speaking->speaking)
            view.speakingPeers.insert(speaking->peerId);
        else
            view.speakingPeers.erase(speaking->peerId);
    } else if (const auto *roster = std::get_if<VoiceRosterEvent>(&event)) {
        for (auto &channel : view.channels) {
            // Only a higher revision wins: with 5 held, a roster of 4 or 5 is ignored and one of 6
            // is taken, so a late or repeated event cannot bring back old members.
            if (channel.channelId == roster->channelId && channel.rev < roster->rev) {
                channel.members = roster->members;
                channel.rev = roster->rev;
            }
        }
    } else {
        return;
    }
    setState(LoadableLoaded<VoiceChannelsView>{std::move(view)});
}

QCoro::Task<Result<VoiceChannelInfo>> VoiceChannelsCubit::createChannel(std::string name)
{
    QPointer<VoiceChannelsCubit> self(this);
    auto create = m_transport->createChannel(m_sessionId, std::move(name));
    auto created = co_await std::move(create);
    // The reload is awaited, so the caller resumes after the list has been refreshed. A failed
    // reload does not alter the result, which is that of the creation.
    if (created && self && !isClosed()) {
        auto reload = load();
        co_await std::move(reload);
    }
    co_return created;
}

void VoiceChannelsCubit::create(const QString &name)
{
    const auto trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    tasks().start(createChannel(trimmed.toStdString()));
}

VoiceChannelsCubit::Status VoiceChannelsCubit::status() const
{
    if (std::holds_alternative<LoadableLoaded<VoiceChannelsView>>(state()))
        return Status::Loaded;
    if (std::holds_alternative<LoadableFailed<VoiceChannelsView>>(state()))
        return Status::Failed;
    return Status::Loading;
}

QVariantList VoiceChannelsCubit::channels() const
{
    QVariantList out;
    const auto *loaded = std::get_if<LoadableLoaded<VoiceChannelsView>>(&state());
    if (!loaded)
        return out;
    const auto &speaking = loaded->data.speakingPeers;
    for (const auto &channel : loaded->data.channels) {
        QVariantList members;
        QString speakingName;
        for (const auto &member : channel.members) {
            const bool talks = speaking.count(member.peerId) > 0;
            // The first speaker in roster order, not the first who began: with Ana, Ben and Cy
            // listed and the last two speaking, this is "Ben".
            if (talks && speakingName.isEmpty())
                speakingName = QString::fromStdString(member.name);
            members.push_back(
                QVariantMap{{"peerId", QString::fromStdString(member.peerId)},
                            {"name", QString::fromStdString(member.name)},
                            {"initials", voiceInitials(QString::fromStdString(member.name))},
                            {"colorIndex", voiceAvatarColorIndex(member.peerId)},
                            {"speaking", talks}});
        }
        out.push_back(QVariantMap{{"id", QString::fromStdString(channel.channelId)},
                                  {"name", QString::fromStdString(channel.name)},
                                  {"memberCount", static_cast<int>(channel.members.size())},
                                  {"members", members},
                                  {"speakingName", speakingName}});
    }
    return out;
}

} // namespace zavro

#include "moc_voice_channels_cubit.cpp"
