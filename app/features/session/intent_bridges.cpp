/*
 * Carries what the session page's state asks for to the player, the viewport, the side bar and the
 * notice centre. Each state-driven bridge listens to the page's states, keeps the last value it
 * saw and acts only when that value changes, so unrelated state changes cause no repeat. A page
 * that is not loaded counts as having no request. Playback commands run as coroutines that may
 * outlast a change of player or the bridge itself, so they share a block of state and check it
 * again after waiting. The menu bridge also reports back to the page, and the video size bridge
 * listens to the player instead of the page.
 */
#include "app/features/session/intent_bridges.h"

#include "app/features/session/session_page_bloc.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "core/time/whole_milliseconds.h"

#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/models/playback/video_track.h"
#include "panzoomer/controller/zavro_view_port_controller.h"
#include "playback/video_track_assembly.h"
#include "video_player/zavro_video_player_controller.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace zavro {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// The pointer refers into `state` and is null for every other alternative; it must not be kept
// past that state.
const SessionPageLoaded *loadedOf(const SessionPageState &state)
{
    return std::get_if<SessionPageLoaded>(&state);
}

/// A wait that its owner can end early, so that no waiting frame outlives the bridge.
class PendingWait
{
public:
    virtual ~PendingWait() = default;
    virtual void cancel() = 0;
};

/// The first value of `stream` that `accepts`, or none when the time runs out, the stream ends
/// or the wait is cancelled.
template <typename T> class FirstWithin final : public PendingWait
{
public:
    QPromise<void> promise;
    Subscription subscription;
    std::unique_ptr<OneShotTimer> timer;
    std::optional<T> value;
    bool settled = false;

    // The first outcome wins: a value, the timer, the end of the stream and a cancel all arrive
    // here, and later ones return at once. The value is stored before the promise finishes,
    // because the waiting coroutine reads it on resuming.
    void settle(std::optional<T> delivered)
    {
        if (settled)
            return;
        settled = true;
        value = std::move(delivered);
        subscription.cancel();
        timer.reset();
        promise.finish();
    }
    void cancel() override { settle(std::nullopt); }
};

} // namespace

/// What the bridge's running commands read after each wait: whether the bridge still lives, the
/// load counter, the player and the driver of the moment.
struct PlaybackIntentBridge::Shared
{
    // The coroutines hold this block by shared pointer, so the flag can still be read after the
    // bridge has been destroyed.
    bool alive = true;
    // Raised by each load through the controller, by a change of player and by the end of the
    // bridge. A command that finds another number than its own has been overtaken.
    std::int64_t loads = 0;
    SessionPlayerCommands *player = nullptr;
    std::shared_ptr<PlaybackIntentDriver> driver;
    std::shared_ptr<TimerSource> timers;
    // Weak, since the waiting coroutine owns its wait; the list serves only to end waits early.
    std::vector<std::weak_ptr<PendingWait>> waits;

    template <typename T>
    QCoro::Task<std::optional<T>>
    firstWithin(Stream<T> stream, std::function<bool(const T &)> accepts, milliseconds limit)
    {
        auto wait = std::make_shared<FirstWithin<T>>();
        wait->promise.start();
        QFuture<void> future = wait->promise.future();
        // Finished waits are swept out whenever a new one begins, so the list does not grow over a
        // long session.
        std::erase_if(waits, [](const std::weak_ptr<PendingWait> &w) { return w.expired(); });
        waits.push_back(wait);
        // The callbacks hold the wait weakly. A strong pointer would form a cycle, because the
        // wait itself owns the timer and the subscription.
        std::weak_ptr<FirstWithin<T>> weak = wait;
        wait->timer = timers->createTimer([weak] {
            if (const auto w = weak.lock())
                w->settle(std::nullopt);
        });
        wait->timer->start(limit);
        auto subscription = stream.listen(
            [weak, accepts](const T &value) {
                if (const auto w = weak.lock(); w && accepts(value))
                    w->settle(value);
            },
            [weak](std::exception_ptr) {
                if (const auto w = weak.lock())
                    w->settle(std::nullopt);
            },
            [weak] {
                if (const auto w = weak.lock())
                    w->settle(std::nullopt);
            });
        // The stream may deliver while `listen` is still running. The wait is then settled before
        // it has received its subscription, so the local one must be cancelled here; storing it
        // would leave it listening.
        if (wait->settled)
            subscription.cancel();
        else
            wait->subscription = std::move(subscription);
        // If the wait is already settled, the future is finished and the value is there to read.
        co_await future;
        co_return std::optional<T>(wait->value);
    }

    void cancelWaits()
    {
        // The list is emptied before the loop, so a wait that is added while others are being
        // cancelled goes into the new list and does not disturb the iteration.
        for (const auto &weak : std::exchange(waits, {})) {
            if (const auto wait = weak.lock())
                wait->cancel();
        }
    }
};

namespace {

// Loads through the player's controller and, if asked, then seeks close to the end. The seek needs
// the duration, which may only become known after loading, hence the wait on the duration stream.
QCoro::Task<> loadThroughController(std::shared_ptr<PlaybackIntentBridge::Shared> shared,
                                    PlaybackLoad load)
{
    auto *player = shared->player;
    // With two loads in quick succession the first holds 1 and the second 2. When the first
    // resumes it reads 2, and leaves the player to the second.
    const auto mine = ++shared->loads;
    std::optional<milliseconds> seek;
    if (load.seekDuration)
        seek = wholeMs(*load.seekDuration);
    auto opening = player->controller().load(load.video, seek, load.autoplay);
    const auto result = co_await std::move(opening);
    // `player` is a raw pointer, so the counter must be checked before it is used again: a change
    // of player raises it too.
    if (!load.seekToEnd || !shared->alive || shared->loads != mine || !result.ok())
        co_return;
    // Named first: GCC 12 mishandles temporaries inside a co_await expression.
    const std::function<bool(const milliseconds &)> positive = [](const milliseconds &d) {
        return d > milliseconds{0};
    };
    auto waiting = shared->firstWithin<milliseconds>(player->controller().durationStream(),
                                                     positive, PlaybackIntentBridge::seekToEndWait);
    const auto duration = co_await std::move(waiting);
    // No duration means that the wait timed out, was cancelled or lost its stream. The video then
    // stays where the load put it.
    if (!shared->alive || shared->loads != mine || !duration || *duration <= milliseconds{0})
        co_return;
    // A growing recording opens paused just before the end of what is recorded so far.
    const auto margin = PlaybackIntentBridge::seekToEndMargin;
    // A recording no longer than the margin starts at zero, as the subtraction would otherwise
    // give a negative position.
    const auto target = *duration > margin ? *duration - margin : milliseconds{0};
    co_await player->controller().seekTo(target);
}

QCoro::Task<> seekThenPlayThroughController(std::shared_ptr<PlaybackIntentBridge::Shared> shared,
                                            microseconds target)
{
    auto *player = shared->player;
    const auto position = wholeMs(target);
    co_await player->controller().seekTo(position);
    // Compares the player and not the load counter: a new player or the end of the bridge stops
    // the play, a later load does not.
    if (!shared->alive || shared->player != player)
        co_return;
    if (player->isSeeking()) {
        // A seek that never reports its end still plays after the wait.
        const std::function<bool(const bool &)> settled = [](const bool &seeking) {
            return !seeking;
        };
        auto waiting = shared->firstWithin<bool>(player->seekingStream(), settled,
                                                 PlaybackIntentBridge::seekSettleWait);
        // The answer is ignored on purpose, since a timeout also leads to playing. A cancelled
        // wait looks the same here, and it is the check below that stops it.
        co_await std::move(waiting);
    }
    if (shared->alive && shared->player == player)
        co_await player->controller().play();
}

QCoro::Task<> seekThenPlayThroughDriver(std::shared_ptr<PlaybackIntentBridge::Shared> shared,
                                        std::shared_ptr<PlaybackIntentDriver> driver,
                                        microseconds target)
{
    // The `driver` parameter keeps the object alive during the seek even if the bridge drops it.
    // Having been disposed by then, it must not be told to play, which the comparison prevents.
    co_await driver->seekForReview(target);
    if (shared->alive && shared->driver == driver)
        co_await driver->play();
}

} // namespace

PlaybackIntentBridge::PlaybackIntentBridge(SessionPageBloc &bloc, SessionPlayerCommands *player,
                                           PlaybackIntentDriverFactory drivers,
                                           std::shared_ptr<TimerSource> timers, BridgeStart start)
    : m_bloc(&bloc), m_drivers(std::move(drivers)), m_shared(std::make_shared<Shared>())
{
    // The player must be set before the driver is attached, and the driver before the current
    // intent is applied; otherwise that intent would go to the controller instead.
    m_shared->player = player;
    m_shared->timers = timers ? std::move(timers) : qtTimerSource();
    attachDriver();
    if (start == BridgeStart::ApplyCurrent)
        onState(bloc.state());
    else if (const auto *current = loadedOf(bloc.state()))
        m_last = current->lastIntent;
    m_states = bloc.states().listen([this](const SessionPageState &next) { onState(next); });
}

PlaybackIntentBridge::~PlaybackIntentBridge()
{
    // The order matters: first no new intents, then the marks that tell running commands to stop,
    // and only then the end of their waits. Cancelling earlier would let a resumed command find
    // the bridge still alive.
    m_states.cancel();
    ++m_shared->loads;
    m_shared->alive = false;
    dropDriver();
    m_shared->cancelWaits();
    m_tasks.close();
}

void PlaybackIntentBridge::setPlayer(SessionPlayerCommands *player)
{
    if (player == m_shared->player)
        return;
    // Commands for the old player are invalidated before their waits end. The last intent is not
    // repeated for the new player, which receives only intents that come later.
    ++m_shared->loads;
    dropDriver();
    m_shared->cancelWaits();
    m_shared->player = player;
    attachDriver();
}

bool PlaybackIntentBridge::hasDriver() const
{
    return m_shared->driver != nullptr;
}

void PlaybackIntentBridge::dropDriver()
{
    // The shared pointer is cleared before disposal, so code that runs meanwhile no longer finds
    // this driver.
    if (auto driver = std::exchange(m_shared->driver, nullptr))
        driver->dispose();
}

void PlaybackIntentBridge::attachDriver()
{
    // Without a driver the intents go straight to the player. This is decided only at construction
    // and when the player changes, so a playback mode that changes in between has no effect until
    // the next player.
    if (m_shared->driver || !m_bloc || !m_shared->player || !m_drivers)
        return;
    auto *gateway = m_bloc->playbackGateway();
    if (m_bloc->playbackArchitecture().mode != PlaybackArchitectureMode::RegistryV2 || !gateway)
        return;
    // The hooks capture a guarded pointer to the bloc and not the bridge, because the driver may
    // call them after either has gone. With no bloc left, the resolver reports the end of the
    // chain.
    QPointer<SessionPageBloc> bloc = m_bloc;
    PlaybackIntentDriverHooks hooks;
    hooks.continuationResolver = [bloc](const std::string &trackId) {
        return bloc ? bloc->continuationAfter(trackId)
                    : ChainContinuation{ChainContinuationStatus::End, std::nullopt, microseconds{0},
                                        std::nullopt};
    };
    hooks.onGapChanged = [bloc](std::optional<ChainContinuation> gap) {
        if (bloc)
            bloc->projectPlaybackChainGap(std::move(gap));
    };
    hooks.onContinuationReady = [bloc](const std::string &ended, const std::string &next,
                                       bool play) {
        if (bloc)
            bloc->continuePlaybackChain(play, ended, next);
    };
    m_shared->driver = m_drivers(m_shared->player->controller(), *gateway, std::move(hooks));
}

void PlaybackIntentBridge::onState(const SessionPageState &next)
{
    const auto *loaded = loadedOf(next);
    // A state without an intent clears the remembered one, so an equal intent that follows it is
    // applied again.
    std::optional<SessionPlaybackIntent> intent = loaded ? loaded->lastIntent : std::nullopt;
    if (intent == m_last)
        return;
    // Remembered even if no player is set: `apply` then does nothing, and the intent is not made
    // up for later.
    m_last = intent;
    if (intent)
        apply(*intent);
}

void PlaybackIntentBridge::apply(const SessionPlaybackIntent &intent)
{
    auto *player = m_shared->player;
    if (!player)
        return;
    // A copy, so that the driver lives through this call. Where there is one it takes every
    // command. A new intent type needs a branch of its own below, as an unmatched one compiles and
    // is ignored.
    const auto driver = m_shared->driver;
    std::visit(
        [&](const auto &command) {
            using T = std::decay_t<decltype(command)>;
            if constexpr (std::is_same_v<T, PlaybackSetFailure>) {
                if (driver)
                    driver->reportFailure(command.failure);
                else if (!command.mediaId)
                    player->setSourceError(command.failure);
                else
                    player->setFailure(*command.mediaId, command.failure);
            } else if constexpr (std::is_same_v<T, PlaybackLiveEdgeRequested>) {
                m_tasks.start(driver ? driver->showLiveEdge() : player->showLivestream());
            } else if constexpr (std::is_same_v<T, PlaybackTrackUpdated>) {
                // Only a driver can take a changed track; without one the update is dropped.
                if (driver)
                    m_tasks.start(
                        driver->updateTrack(DomainVideoTrackAdapter{}.fromDomain(command.media)));
            } else if constexpr (std::is_same_v<T, PlaybackLoad>) {
                if (driver)
                    m_tasks.start(driver->load(command.autoplay, command.video,
                                               command.seekDuration, command.seekToEnd));
                else
                    m_tasks.start(loadThroughController(m_shared, command));
            } else if constexpr (std::is_same_v<T, PlaybackSeek>) {
                // Seeking and playing must be one task, since two separately started ones could
                // overlap and play before the seek is done.
                if (command.play && driver)
                    m_tasks.start(seekThenPlayThroughDriver(m_shared, driver, command.target));
                else if (command.play)
                    m_tasks.start(seekThenPlayThroughController(m_shared, command.target));
                else if (driver)
                    m_tasks.start(driver->seekForReview(command.target));
                else
                    m_tasks.start(player->controller().seekTo(wholeMs(command.target)));
            } else if constexpr (std::is_same_v<T, PlaybackPause>) {
                m_tasks.start(driver ? driver->pause() : player->controller().pause());
            } else if constexpr (std::is_same_v<T, PlaybackPlay>) {
                m_tasks.start(driver ? driver->play() : player->controller().play());
            }
        },
        intent);
}

LiveSourceAvailabilityBridge::LiveSourceAvailabilityBridge(SessionPageBloc &bloc,
                                                           SessionPlayerCommands *player)
    : m_bloc(&bloc), m_player(player)
{
    // Sets `m_last` from the current state before listening, so the listener reports only changes
    // from there. Leaving the loaded state counts as available again and is told to the player.
    tellCurrent();
    m_states = bloc.states().listen([this](const SessionPageState &next) {
        const auto *loaded = loadedOf(next);
        const bool unavailable = loaded && loaded->liveSourceUnavailable;
        if (unavailable == m_last)
            return;
        m_last = unavailable;
        if (m_player)
            m_player->setLiveSourceAvailable(!unavailable);
    });
}

void LiveSourceAvailabilityBridge::setPlayer(SessionPlayerCommands *player)
{
    if (player == m_player)
        return;
    m_player = player;
    // The new player has heard nothing yet, so a missing source must be told to it even though the
    // state has not changed.
    tellCurrent();
}

void LiveSourceAvailabilityBridge::tellCurrent()
{
    const auto *loaded = m_bloc ? loadedOf(m_bloc->state()) : nullptr;
    m_last = loaded && loaded->liveSourceUnavailable;
    // An available source is the player's own assumption: only the lack of one is told.
    if (m_last && m_player)
        m_player->setLiveSourceAvailable(false);
}

ViewportIntentBridge::ViewportIntentBridge(SessionPageBloc &bloc, ZavroViewPortController &view,
                                           BridgeStart start)
    : m_view(view)
{
    const auto *current = loadedOf(bloc.state());
    const auto intent = current ? current->viewportIntent : std::nullopt;
    // `m_last` is still empty here, so a current intent counts as new and is applied.
    if (start == BridgeStart::ApplyCurrent)
        onIntent(intent);
    else
        m_last = intent;
    m_states = bloc.states().listen([this](const SessionPageState &next) {
        const auto *loaded = loadedOf(next);
        onIntent(loaded ? loaded->viewportIntent : std::nullopt);
    });
}

void ViewportIntentBridge::onIntent(const std::optional<ViewportApply> &intent)
{
    // Other page changes leave the view as it is. After a state without an intent, the same intent
    // is applied once more.
    if (intent == m_last)
        return;
    m_last = intent;
    if (!intent)
        return;
    m_view.updateContent(ViewSize{intent->size.width, intent->size.height}, intent->maxRotation,
                         intent->scaling);
    m_view.setMode(intent->mode);
}

MenuStateBridge::MenuStateBridge(SessionPageBloc &bloc, SideBarMenuController *menu,
                                 BridgeStart start)
    : m_bloc(&bloc)
{
    // Recorded for both kinds of start, so the menu that is already active is not selected again
    // by the next state.
    if (const auto *current = loadedOf(bloc.state()))
        m_last = current->activeMenuId;
    setMenu(menu);
    if (start == BridgeStart::ApplyCurrent && m_last && m_menu)
        m_menu->select(*m_last);
    m_states = bloc.states().listen([this](const SessionPageState &next) {
        const auto *loaded = loadedOf(next);
        auto id = loaded ? loaded->activeMenuId : std::nullopt;
        if (id == m_last)
            return;
        // Updated before `select`, which can set off the menu's own change signal. An empty id is
        // only remembered; the menu stays as it is.
        m_last = id;
        if (id && m_menu)
            m_menu->select(*id);
    });
}

MenuStateBridge::~MenuStateBridge()
{
    // The connection has no context object and its lambda holds `this`, so it would otherwise last
    // as long as the menu and call into a destroyed bridge.
    QObject::disconnect(m_connection);
}

void MenuStateBridge::setMenu(SideBarMenuController *menu)
{
    // Drops the old menu's connection first, so one menu at most reports here. The new menu is not
    // switched to the active id.
    QObject::disconnect(m_connection);
    m_menu = menu;
    if (menu) {
        m_connection =
            QObject::connect(menu, &SideBarMenuController::changed, [this] { onMenuChanged(); });
    }
}

void MenuStateBridge::onMenuChanged()
{
    if (!m_bloc || !m_menu)
        return;
    const auto *loaded = loadedOf(m_bloc->state());
    if (!loaded || !loaded->isEditing || !loaded->selectedEvent)
        return;
    // While the editing menu is showing, the change does not concern the editing.
    if (m_menu->isVisible() && m_menu->currentId() == QLatin1String(editingMenu))
        return;
    const auto &events = loaded->session().events;
    const auto event = std::find_if(events.begin(), events.end(), [&](const SessionEvent &e) {
        return sessionEventUuid(e) == *loaded->selectedEvent;
    });
    // The selected event may have left the session, and then there is nothing to hand to the
    // toggle.
    if (event == events.end())
        return;
    // The side bar went away or another menu was chosen: the editing of the event ends.
    m_bloc->add(SessionPageEventEditingToggled{false, *event});
}

ArchiveUpdatingNoticeBridge::ArchiveUpdatingNoticeBridge(
    SessionPageBloc &bloc, std::function<std::shared_ptr<AppNoticeCenter>()> centre,
    std::function<std::string()> message, BridgeStart start)
    : m_lookup(std::move(centre)), m_message(std::move(message))
{
    const auto *current = loadedOf(bloc.state());
    const auto notice = current ? current->archiveUpdatingNotice : std::nullopt;
    if (start == BridgeStart::ApplyCurrent)
        onNotice(notice);
    else
        m_last = notice;
    m_states = bloc.states().listen([this](const SessionPageState &next) {
        const auto *loaded = loadedOf(next);
        onNotice(loaded ? loaded->archiveUpdatingNotice : std::nullopt);
    });
}

ArchiveUpdatingNoticeBridge::~ArchiveUpdatingNoticeBridge()
{
    m_states.cancel();
    // The lambda keeps the centre alive until the next turn of the event loop and uses no member,
    // because the bridge is gone by then.
    if (auto centre = std::exchange(m_centre, nullptr)) {
        // Not during the tear-down itself: the centre's listeners may be part of it.
        auto *context = centre.get();
        QTimer::singleShot(0, context, [centre] { centre->remove(noticeId); });
    }
}

void ArchiveUpdatingNoticeBridge::onNotice(const std::optional<ArchiveUpdatingNotice> &notice)
{
    if (notice == m_last)
        return;
    m_last = notice;
    if (!notice) {
        // Removal goes to the centre that showed the notice, which a fresh lookup might not
        // return.
        if (auto centre = std::exchange(m_centre, nullptr))
            centre->remove(noticeId);
        return;
    }
    // Centre and text are fetched for each notice, not once at construction. If no centre is
    // found, the notice is skipped until the state brings a different one.
    m_centre = m_lookup ? m_lookup() : nullptr;
    if (!m_centre)
        return;
    AppNoticeSpec spec;
    spec.id = noticeId;
    spec.message = m_message ? m_message() : std::string{};
    spec.variant = AppNoticeVariant::Info;
    spec.icon = AppNoticeIcon::Update;
    spec.source = AppNoticeSource::State;
    m_centre->upsert(std::move(spec));
}

VideoSizeBridge::VideoSizeBridge(ZavroVideoPlayerController &player, ZavroViewPortController &view)
    : m_view(view)
{
    m_values = player.valueStream().listen([this](const ZavroVideoPlayerValue &value) {
        // A value without a video gives an empty size, which is skipped without touching `m_last`.
        // Going from 1920x1080 to empty and back to 1920x1080 therefore updates nothing.
        const auto size = value.video ? value.video->size : VideoSize{};
        if ((size.width == 0 && size.height == 0) || size == m_last)
            return;
        m_last = size;
        apply();
    });
}

void VideoSizeBridge::setScaling(std::optional<ContentScaling> scaling)
{
    if (scaling == m_scaling)
        return;
    m_scaling = scaling;
    // Before the first video size the scaling is only stored; it takes effect when that size
    // arrives.
    if (m_last.width != 0 || m_last.height != 0)
        apply();
}

void VideoSizeBridge::apply()
{
    // Passes the view's present rotation limit back in, so a new size or scaling does not change
    // it.
    m_view.updateContent(ViewSize{m_last.width, m_last.height},
                         m_view.value().viewSetup().maxRotation(), m_scaling);
}

} // namespace zavro
