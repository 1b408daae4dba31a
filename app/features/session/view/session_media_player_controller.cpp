/*
 * Gathers player values, page states, positions, gaps, reconnects and probes into what the player
 * area shows: the player, a failure or no source. m_memory holds the failure on show, and the
 * icon, text and local-copy lookup all derive from it. The gap overlay has its own signal, so
 * position updates do not make everything else refresh.
 */
#include "app/features/session/view/session_media_player_controller.h"

#include "app/features/session/session_page_bloc.h"
#include "app/features/session/workspace_time_info.h"
#include "app/shared/l10n/app_localizations.h"
#include "domain/features/downloads/local_downloads_repository.h"
#include "video_player/zavro_video_player_controller.h"

namespace zavro {

SessionMediaPlayerController::SessionMediaPlayerController(
    SessionPageBloc &bloc, ZavroVideoPlayerController &player,
    Stream<std::optional<ProbeProgress>> probes,
    std::shared_ptr<LocalDownloadsRepository> downloads, QObject *parent)
    : QObject(parent), m_bloc(&bloc), m_player(player), m_downloads(std::move(downloads)),
      m_l10n(*this, [this] { Q_EMIT changed(); })
{
    // Subscriptions come first and onValue() runs last in the constructor, so the content is set
    // even if no stream delivers anything at once.
    m_values = player.valueStream().listen([this](const ZavroVideoPlayerValue &) { onValue(); });
    m_states = bloc.states().listen([this](const SessionPageState &) {
        checkLocalCopy();
        updateGap();
        Q_EMIT changed();
    });
    m_position = player.position();
    m_positions = player.positionStream().listen([this](std::chrono::milliseconds position) {
        m_position = position;
        updateGap();
    });
    if (bloc.playbackArchitecture().mode == PlaybackArchitectureMode::RegistryV2) {
        // The optional is nested: an engaged outer value holding nothing means the chain reports
        // no gap, while an empty outer value means no chain is in use. Assigning nullopt would
        // clear the outer one, hence emplace here and in the listener.
        m_chainGap.emplace(std::nullopt);
        m_chainGaps = bloc.playbackChainGapStream().listen(
            [this](const std::optional<ChainContinuation> &gap) {
                m_chainGap.emplace(gap);
                updateGap();
            });
    }
    m_reconnects = bloc.isReconnectingStream().listen([this](bool reconnecting) {
        if (reconnecting == m_reconnecting)
            return;
        m_reconnecting = reconnecting;
        // The reconnecting flag is an input of m_memory, so the content is worked out again with
        // the unchanged player value.
        onValue();
    });
    m_probes = probes.listen([this](const std::optional<ProbeProgress> &probe) {
        // Only ProbeWaiting counts as preparing; an absent probe or another kind of progress
        // clears the flag.
        const bool preparing = probe && std::holds_alternative<ProbeWaiting>(*probe);
        if (preparing == m_preparing)
            return;
        m_preparing = preparing;
        Q_EMIT changed();
    });
    onValue();
}

SessionMediaPlayerController::~SessionMediaPlayerController() = default;

void SessionMediaPlayerController::onValue()
{
    // m_memory has to take in the value first, because checkLocalCopy() reads the failure it
    // shows.
    m_content = m_memory.onValue(m_player.value(), m_reconnecting);
    checkLocalCopy();
    Q_EMIT changed();
}

void SessionMediaPlayerController::updateGap()
{
    const auto *loaded = m_bloc ? std::get_if<SessionPageLoaded>(&m_bloc->state()) : nullptr;
    const auto gap =
        visibleGap(loaded ? loaded->selectedMedia : std::nullopt,
                   std::chrono::duration_cast<std::chrono::microseconds>(m_position), m_chainGap);
    // No gap counts as 0 seconds. Positions arrive often, so gapChanged() is sent only when the
    // whole number differs.
    const int seconds = gap ? gapOverlaySeconds(*gap) : 0;
    if (seconds == m_gapSeconds)
        return;
    m_gapSeconds = seconds;
    Q_EMIT gapChanged();
}

void SessionMediaPlayerController::checkLocalCopy()
{
    const auto *loaded = m_bloc ? std::get_if<SessionPageLoaded>(&m_bloc->state()) : nullptr;
    const auto *selected = loaded && loaded->selectedMedia ? &*loaded->selectedMedia : nullptr;
    const auto &failure = m_memory.shownFailure();
    if (!failure) {
        // The next failure looks again: the video may have been downloaded meanwhile.
        m_checkedMedia.reset();
        m_hasLocalCopy.reset();
        return;
    }
    // Only a network failure of a video that needs the recorder starts a lookup. This method runs
    // on every value and state, so the comparison with m_checkedMedia is what limits it to one
    // lookup per video and failure.
    if (!m_downloads || !selected || failure->kind() != FailureKind::Network ||
        !selected->requiresRecorder() || m_checkedMedia == selected->uuid)
        return;
    // Marked before the task starts, since lookUpLocalCopy() compares against it. The cleared
    // result means not answered yet.
    m_checkedMedia = selected->uuid;
    m_hasLocalCopy.reset();
    m_tasks.start(lookUpLocalCopy(selected->uuid, selected->recordingId));
}

QCoro::Task<> SessionMediaPlayerController::lookUpLocalCopy(std::string mediaId,
                                                            std::optional<std::string> recordingId)
{
    QPointer self(this);
    // Keeps the repository alive across both waits even if the controller goes away.
    auto downloads = m_downloads;
    // A download is stored under the box's recording id when it has one, else the video's id.
    bool found = false;
    // With recording id r1 and video id m1, r1 is asked first and m1 only if r1 has no data. A
    // missing or empty recording id goes straight to m1.
    if (recordingId && !recordingId->empty())
        found = co_await downloads->hasLocalData(*recordingId);
    // self is tested here so that a destroyed controller does not cause a second query.
    if (!found && self)
        found = co_await downloads->hasLocalData(mediaId);
    // The answer is dropped if the failure has cleared or another video is being checked by now,
    // as either changes m_checkedMedia.
    if (!self || m_checkedMedia != mediaId)
        co_return;
    m_hasLocalCopy = found;
    Q_EMIT changed();
}

PlayerContent SessionMediaPlayerController::content() const
{
    switch (m_content) {
    case PlayerFailureMemory::Content::NoSource: return PlayerContent::PlayerNoSource;
    case PlayerFailureMemory::Content::Failure: return PlayerContent::PlayerFailure;
    case PlayerFailureMemory::Content::Player: break;
    }
    return PlayerContent::PlayerShown;
}

bool SessionMediaPlayerController::waitingForVideo() const
{
    const auto *loaded = m_bloc ? std::get_if<SessionPageLoaded>(&m_bloc->state()) : nullptr;
    // True only for a loaded session with neither recordings nor a livestream; a page still
    // loading gives false.
    return loaded && loaded->session().media.empty() && !loaded->session().livestream;
}

PlayerFailureScreen SessionMediaPlayerController::screen() const
{
    const auto *loaded = m_bloc ? std::get_if<SessionPageLoaded>(&m_bloc->state()) : nullptr;
    const auto *selected = loaded && loaded->selectedMedia ? &*loaded->selectedMedia : nullptr;
    const bool boxOnly =
        selected && selected->unavailableReason == MediaUnavailabilityReason::BoxOnly;
    // Until the look at the downloads has answered (and without one), a video that only the box
    // serves counts as not on this device: the box-only text tells the user what helps.
    const bool recorderOnly = selected && selected->requiresRecorder();
    // The id comparison keeps the answer for an earlier video from being applied to this one. An
    // unanswered lookup counts as false.
    const bool downloadedHere =
        recorderOnly && m_checkedMedia == selected->uuid && m_hasLocalCopy.value_or(false);
    return playerFailureScreen(m_memory.shownFailure(), recorderOnly && !downloadedHere, boxOnly);
}

QString SessionMediaPlayerController::failureIcon() const
{
    switch (screen().icon) {
    case PlayerFailureIcon::CloudOff: return QStringLiteral("cloud_off");
    case PlayerFailureIcon::WifiOff: return QStringLiteral("wifi_off");
    case PlayerFailureIcon::VideocamOff: return QStringLiteral("videocam_off");
    case PlayerFailureIcon::HourglassDisabled: return QStringLiteral("hourglass_disabled");
    case PlayerFailureIcon::Lock: return QStringLiteral("lock");
    case PlayerFailureIcon::Error: break;
    }
    // Reached for Error, which leaves the switch by break.
    return QStringLiteral("error");
}

QString SessionMediaPlayerController::failureText() const
{
    // Built on each call from the current failure and language; the constructor's m_l10n callback
    // emits changed(), so the text is read again.
    return QString::fromStdString(
        playerFailureText(screen(), m_memory.shownFailure(), localizations()));
}

const AppLocalizations &SessionMediaPlayerController::localizations() const
{
    return m_l10n.get();
}

void SessionMediaPlayerController::reconnect()
{
    // Does nothing once the bloc is gone, which the guarded pointer reports as null.
    if (m_bloc)
        m_bloc->add(SessionPageReconnectRequested{false});
}

} // namespace zavro

#include "moc_session_media_player_controller.cpp"
