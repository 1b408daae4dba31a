#include "app/features/session/view/parallel_video_switcher_controller.h"

#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/session/session_page_bloc.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/settings/settings_repo.h"
#include "video_player/zavro_video_player_controller.h"

namespace zavro {

ParallelVideoSwitcherController::ParallelVideoSwitcherController(
    SessionPageBloc &bloc, PlayerPositionCubit &position, ZavroVideoPlayerController &player,
    OnlineStateRepository *online, SettingsRepo *settings, QObject *parent)
    : QObject(parent), m_bloc(&bloc), m_position(position), m_player(player)
{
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
    m_takenPosition = position.state();
    m_bucket = parallelVideoPositionBucket(m_takenPosition);
    m_states = bloc.states().listen([this](const SessionPageState &) { recompute(); });
    m_values = player.valueStream().listen([this](const ZavroVideoPlayerValue &) { recompute(); });
    connect(&position, &PlayerPositionCubit::stateChanged, this, [this] {
        // The tiles follow the position in 5-second steps only, so they are not rebuilt at
        // frame rate.
        const auto bucket = parallelVideoPositionBucket(m_position.state());
        if (bucket == m_bucket)
            return;
        m_bucket = bucket;
        m_takenPosition = m_position.state();
        recompute();
    });
    recompute();
}

ParallelVideoSwitcherController::~ParallelVideoSwitcherController() = default;

std::optional<ParallelVideoContext> ParallelVideoSwitcherController::context() const
{
    if (!m_bloc)
        return std::nullopt;
    const auto *loaded = std::get_if<SessionPageLoaded>(&m_bloc->state());
    if (!loaded || loaded->mode != SessionPageMode::Media || !loaded->selectedMedia)
        return std::nullopt;
    ParallelVideoContext context;
    context.selected = *loaded->selectedMedia;
    context.position = m_takenPosition;
    context.playerStatus = m_player.value().status;
    context.onMobileData = m_onMobileData;
    context.allowPlaybackOnMobileData = m_allowMobileData;
    return context;
}

void ParallelVideoSwitcherController::recompute()
{
    std::vector<ParallelVideoTile> tiles;
    if (const auto current = context()) {
        const auto &loaded = std::get<SessionPageLoaded>(m_bloc->state());
        tiles = parallelVideoTiles(
            selectParallelVideoAlternatives(current->selected.uuid, loaded.session().media),
            *current);
    }
    if (tiles == m_tiles)
        return;
    m_tiles = std::move(tiles);
    Q_EMIT changed();
}

QVariantList ParallelVideoSwitcherController::tiles() const
{
    QVariantList rows;
    for (const auto &tile : m_tiles) {
        QVariantMap row;
        row.insert(QStringLiteral("mediaId"), QString::fromStdString(tile.media.uuid));
        row.insert(QStringLiteral("name"), QString::fromStdString(tile.media.name));
        QString label;
        if (tile.block == ParallelVideoTileBlock::MomentUnavailable)
            label = tr("Moment unavailable");
        else if (tile.block == ParallelVideoTileBlock::MobileDataDisabled)
            label = tr("Playback on mobile data disabled");
        row.insert(QStringLiteral("label"), label);
        row.insert(QStringLiteral("live"), tile.live);
        row.insert(QStringLiteral("enabled"), tile.enabled);
        rows.push_back(row);
    }
    return rows;
}

void ParallelVideoSwitcherController::tap(const QString &mediaId)
{
    const auto current = context();
    if (!current || !m_bloc)
        return;
    const auto id = mediaId.toStdString();
    for (const auto &tile : m_tiles) {
        if (tile.media.uuid != id)
            continue;
        if (auto event = parallelVideoTap(tile, *current))
            m_bloc->add(std::move(*event));
        return;
    }
}

} // namespace zavro

#include "moc_parallel_video_switcher_controller.cpp"
