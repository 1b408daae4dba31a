/*
 * Turns page state, player value, position step, settings and connectivity into a list of tiles,
 * then fetches a preview frame for the enabled ones. Each input ends in recompute(), which
 * replaces m_tiles only when the result differs, emits changed() and calls loadFrames(). Frames
 * arrive later through one coroutine per request and are stored by video id in m_tileFrames, apart
 * from the tiles, so a rebuilt row keeps its pictures. Raising m_generation makes the tiles ask
 * again and turns away answers to older asks.
 */
#include "app/features/session/view/parallel_video_switcher_controller.h"

#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/session/session_page_bloc.h"
#include "app/shared/l10n/media_display_name.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/settings/settings_repo.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/preview/video_preview_frame_repository.h"
#include "video_player/zavro_video_player_controller.h"

namespace zavro {

namespace {

/// A strip counts as the same when it is the same version of the same source at the same
/// place; two absent strips are the same too.
bool sameStrip(const std::optional<VideoPreviewTimeline> &a,
               const std::optional<VideoPreviewTimeline> &b)
{
    // With one strip absent this yields false, with both absent true; past this point both can be
    // dereferenced.
    if (!a || !b)
        return !a && !b;
    return a->version == b->version && a->source == b->source && a->baseUrl == b->baseUrl;
}

/// The frame's image kind from its first bytes, so the view decodes what the peer sent.
QString imageMime(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG"))
        return QStringLiteral("image/png");
    // RIFF is a container that other formats use too, so its first four bytes are not enough:
    // bytes 4 to 7 hold a size and bytes 8 to 11 name the content.
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    // Anything not recognised above is labelled JPEG, so this is a fallback and not a check.
    return QStringLiteral("image/jpeg");
}

} // namespace

ParallelVideoSwitcherController::ParallelVideoSwitcherController(
    SessionPageBloc &bloc, PlayerPositionCubit &position, ZavroVideoPlayerController &player,
    OnlineStateRepository *online, SettingsRepo *settings, ParallelVideoPreviews previews,
    QObject *parent)
    : QObject(parent), m_bloc(&bloc), m_position(position), m_player(player),
      m_frames(std::move(previews.frames)),
      m_tileRows(std::make_unique<NamedRowsModel>(
          QByteArrayList{"mediaId", "name", "label", "live", "tappable", "frame", "thumbnail"}))
{
    // Connected first, so on each changed() the row model is refilled before handlers connected
    // later run and read it.
    connect(this, &ParallelVideoSwitcherController::changed, this,
            [this] { m_tileRows->setRows(tileRows()); });
    // Without the engine's frames the row asks on its own, so the tiles still show frames.
    if (!m_frames)
        m_frames =
            std::make_shared<VideoPreviewFrameRepository>(VideoPreviewFrameRepository::Options{});
    // Events other than these four leave m_appActive as it was. Without a lifecycle the app counts
    // as active throughout.
    if (previews.lifecycle) {
        m_lifecycle = previews.lifecycle->events().listen([this](AppLifecycleEvent event) {
            if (event == AppLifecycleEvent::inactive || event == AppLifecycleEvent::hidden)
                m_appActive = false;
            else if (event == AppLifecycleEvent::resumed || event == AppLifecycleEvent::shown)
                m_appActive = true;
            syncPaused();
        });
    }
    // Controls that have not reported a value yet count as shown, so previews are not held back
    // waiting for the first report.
    auto &visible = player.controlsVisible();
    m_controlsVisible = !visible.hasValue() || visible.value();
    m_controls = visible.stream().listen([this](bool shown) {
        m_controlsVisible = shown;
        syncPaused();
    });
    // The current value is read before watching, so the first row already respects the setting.
    if (settings) {
        m_allowMobileData = settings->current().allowPlaybackOnMobileData;
        m_settings = settings->watch().listen([this](const AppSettings &next) {
            m_allowMobileData = next.allowPlaybackOnMobileData;
            recompute();
        });
    }
    if (online) {
        m_online = online->watch().listen([this](const OnlineState &state) {
            m_onMobileData = state.network == ConnectivityStatus::MobileData;
            recompute();
        });
    }
    // The bucket is derived from the same stored position, so both describe one moment before the
    // position signal is connected.
    m_takenPosition = position.state();
    m_bucket = parallelVideoPositionBucket(m_takenPosition);
    m_states = bloc.states().listen([this](const SessionPageState &) { onSessionPageState(); });
    m_values = player.valueStream().listen([this](const ZavroVideoPlayerValue &) { recompute(); });
    connect(&position, &PlayerPositionCubit::stateChanged, this, [this] {
        // The tiles follow the position in 5-second steps only, so they are not rebuilt at
        // frame rate.
        const auto bucket = parallelVideoPositionBucket(m_position.state());
        // For example, moving from 12.4 s to 14.9 s stays in step 2 and does nothing; reaching
        // 15.0 s enters step 3 and rebuilds the row. A seek backwards into another step counts as
        // well.
        if (bucket == m_bucket)
            return;
        m_bucket = bucket;
        m_takenPosition = m_position.state();
        recompute();
    });
    // Builds the first row and pause state from what the bloc holds now, without waiting for its
    // next state.
    onSessionPageState();
}

ParallelVideoSwitcherController::~ParallelVideoSwitcherController()
{
    // The tasks close before the repository is invalidated. Unlike the false passed on a camera
    // change, true does not ask for the cache to be kept.
    m_tasks.close();
    m_frames->invalidate(true);
}

void ParallelVideoSwitcherController::onSessionPageState()
{
    const auto *loaded = m_bloc ? std::get_if<SessionPageLoaded>(&m_bloc->state()) : nullptr;
    m_mediaMode = loaded && loaded->mode == SessionPageMode::Media;
    // Another camera playing makes every tile another moment: the frames are asked for again,
    // the cache kept for a camera that comes back.
    const auto selected = loaded && loaded->selectedMedia
                              ? std::optional<std::string>(loaded->selectedMedia->uuid)
                              : std::nullopt;
    // The first selection has no predecessor and invalidates nothing. Going from camera A to none
    // counts as a change; coming back to A does not, because the last real selection stays
    // remembered.
    if (m_lastSelectedMedia && selected != m_lastSelectedMedia) {
        m_frames->invalidate(false);
        ++m_generation;
    }
    if (selected)
        m_lastSelectedMedia = selected;
    // The order matters: syncPaused() settles whether loading is allowed, and recompute() puts the
    // new tiles in place. recompute() loads frames only when the tiles differ, so the last call
    // covers a raised generation with equal tiles.
    syncPaused();
    recompute();
    loadFrames();
}

void ParallelVideoSwitcherController::syncPaused()
{
    // All three conditions must hold for frames to load; losing any one of them pauses the
    // repository.
    const bool paused = !(m_appActive && m_controlsVisible && m_mediaMode);
    // Passing this check means a real transition, so the generation rises once per resume and not
    // on every event that calls this method.
    if (paused == m_paused)
        return;
    m_paused = paused;
    m_frames->setPaused(paused);
    if (paused)
        return;
    // What was cancelled while paused comes again: every tile reloads.
    ++m_generation;
    loadFrames();
}

void ParallelVideoSwitcherController::loadFrames()
{
    if (m_paused)
        return;
    for (const auto &tile : m_tiles) {
        const auto &timeline = tile.media.previewTimeline;
        // A tile skipped here keeps whatever bytes it already had.
        if (!timeline || !tile.enabled)
            continue;
        // A new entry starts with index and generation -1, which the current generation never
        // equals, so the first ask goes through.
        auto &frame = m_tileFrames[tile.media.uuid];
        const auto index = timeline->frameIndexForPosition(tile.position);
        if (frame.index == index && frame.generation == m_generation &&
            sameStrip(frame.timeline, timeline))
            continue;
        // The request is recorded before the task starts, because a QCoro task runs at once up to
        // its first real wait and loadFrame() compares its generation with this entry. The old
        // bytes stay, so the tile keeps its picture until the new one arrives.
        frame.index = index;
        frame.generation = m_generation;
        frame.timeline = timeline;
        m_tasks.start(loadFrame(tile.media.uuid, tile.position, *timeline, m_generation));
    }
}

// The arguments are taken by value because m_tiles, where they come from, may be replaced while
// the coroutine waits.
QCoro::Task<> ParallelVideoSwitcherController::loadFrame(std::string mediaId,
                                                         std::chrono::microseconds position,
                                                         VideoPreviewTimeline timeline,
                                                         int generation)
{
    QPointer<ParallelVideoSwitcherController> self(this);
    // This copy of the shared pointer keeps the repository alive during the wait even if the
    // controller is destroyed.
    auto frames = m_frames;
    auto bytes = co_await frames->load(mediaId, position, std::move(timeline));
    // self is tested before any member is touched. A failed or empty load leaves the earlier
    // picture in place.
    if (!self || !bytes || bytes->isEmpty())
        co_return;
    // Looked up again after the wait instead of holding a reference across it. A frame asked for
    // in generation 3 is dropped once the tile has asked in generation 4.
    const auto it = m_tileFrames.find(mediaId);
    // A newer ask for the tile wins; the frame of an older one is dropped.
    if (it == m_tileFrames.end() || it->second.generation != generation)
        co_return;
    it->second.bytes = std::move(*bytes);
    Q_EMIT changed();
}

QByteArray ParallelVideoSwitcherController::frameOf(const std::string &mediaId) const
{
    const auto it = m_tileFrames.find(mediaId);
    return it == m_tileFrames.end() ? QByteArray{} : it->second.bytes;
}

std::optional<ParallelVideoContext> ParallelVideoSwitcherController::context() const
{
    if (!m_bloc)
        return std::nullopt;
    const auto *loaded = std::get_if<SessionPageLoaded>(&m_bloc->state());
    if (!loaded || loaded->mode != SessionPageMode::Media || !loaded->selectedMedia)
        return std::nullopt;
    ParallelVideoContext context;
    context.selected = *loaded->selectedMedia;
    // The stored position is used, not the live one. Otherwise every player value would give the
    // tiles a slightly different moment, and the comparison in recompute() would hardly ever find
    // them equal.
    context.position = m_takenPosition;
    context.playerStatus = m_player.value().status;
    context.onMobileData = m_onMobileData;
    context.allowPlaybackOnMobileData = m_allowMobileData;
    return context;
}

void ParallelVideoSwitcherController::recompute()
{
    // Without a context the list stays empty, which is what hides the row through shown().
    std::vector<ParallelVideoTile> tiles;
    if (const auto current = context()) {
        // std::get cannot throw here, since context() returns a value only while the state is
        // SessionPageLoaded.
        const auto &loaded = std::get<SessionPageLoaded>(m_bloc->state());
        tiles = parallelVideoTiles(
            selectParallelVideoAlternatives(current->selected.uuid, loaded.session().media),
            *current);
    }
    if (tiles == m_tiles)
        return;
    // Stored before the signal, because the handler of changed() builds the rows from m_tiles.
    m_tiles = std::move(tiles);
    Q_EMIT changed();
    loadFrames();
}

QVariantList ParallelVideoSwitcherController::tileRows() const
{
    QVariantList rows;
    for (const auto &tile : m_tiles) {
        QVariantMap row;
        row.insert(QStringLiteral("id"), QString::fromStdString(tile.media.uuid));
        row.insert(QStringLiteral("mediaId"), QString::fromStdString(tile.media.uuid));
        row.insert(QStringLiteral("name"), mediaDisplayName(tile.media.name));
        QString label;
        if (tile.block == ParallelVideoTileBlock::MomentUnavailable)
            label = tr("Moment unavailable");
        else if (tile.block == ParallelVideoTileBlock::MobileDataDisabled)
            label = tr("Playback on mobile data disabled");
        row.insert(QStringLiteral("label"), label);
        row.insert(QStringLiteral("live"), tile.live);
        row.insert(QStringLiteral("tappable"), tile.enabled);
        const auto frame = frameOf(tile.media.uuid);
        // The picture travels inside the row as text. Base64 turns every 3 bytes into 4
        // characters, so a 30,000-byte frame adds 40,000 characters each time the rows are built.
        row.insert(QStringLiteral("frame"),
                   frame.isEmpty()
                       ? QString()
                       : QStringLiteral("data:%1;base64,%2")
                             .arg(imageMime(frame), QString::fromLatin1(frame.toBase64())));
        row.insert(QStringLiteral("thumbnail"),
                   QString::fromStdString(tile.media.thumbnailUrl.value_or("")));
        rows.push_back(row);
    }
    return rows;
}

void ParallelVideoSwitcherController::tap(const QString &mediaId)
{
    // The context is taken afresh at the tap, so a page that has left media mode or lost its
    // selection sends nothing. Its position is still the stored step position the tiles were built
    // from.
    const auto current = context();
    if (!current || !m_bloc)
        return;
    const auto id = mediaId.toStdString();
    for (const auto &tile : m_tiles) {
        if (tile.media.uuid != id)
            continue;
        // A disabled tile yields no event, so the tap ends here without reaching the bloc.
        if (auto event = parallelVideoTap(tile, *current))
            m_bloc->add(std::move(*event));
        return;
    }
}

} // namespace zavro

#include "moc_parallel_video_switcher_controller.cpp"
