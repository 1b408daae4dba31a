/*
 * Follows the account and the network to keep one push channel open for the signed-in user.
 * Sign-in runs `attach` and sign-out runs `detach`; a failed connect schedules `retryNow`, which
 * attaches again for the user id still held in `m_userId`. Once connected, push events go to the
 * membership and scene callbacks, while authorization outcomes tell a first subscription from a
 * repeated one. `m_userId` names the wanted channel and `m_channel` the connected one, and the
 * retry and network paths decide by comparing these two states.
 */
#include "app/features/membership/user_channel_subscriber.h"

#include "core/async/timer_source.h"
#include "data/services/push/sync_channel_subscribers.h"
#include "domain/features/account/auth_lifecycle_dispatcher.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/online/online_state_repository.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>

namespace zavro {

namespace {

/// The value under `camel`, else `snake`, as text; none when neither holds one.
std::optional<std::string> textOf(const nlohmann::ordered_json &data, const char *camel,
                                  const char *snake)
{
    // A key that holds null counts as absent, so the search goes on to the second spelling. When
    // both hold a value, the first wins.
    for (const char *key : {camel, snake}) {
        const auto it = data.find(key);
        if (it == data.end() || it->is_null())
            continue;
        // `dump` would keep the quotes of a string, so strings are read directly; a number such as
        // 42 becomes "42".
        return it->is_string() ? it->get<std::string>() : it->dump();
    }
    return std::nullopt;
}

} // namespace

UserChannelSubscriber::UserChannelSubscriber(std::shared_ptr<AuthStateRepository> auth,
                                             std::shared_ptr<ReverbPushChannelFactory> factory,
                                             UserChannelActions actions,
                                             std::shared_ptr<OnlineStateRepository> online,
                                             std::shared_ptr<TimerSource> timers)
    : m_auth(std::move(auth)), m_factory(std::move(factory)), m_actions(std::move(actions)),
      m_online(std::move(online)), m_timers(timers ? std::move(timers) : qtTimerSource())
{}

UserChannelSubscriber::~UserChannelSubscriber()
{
    *m_alive = false;
    // The callbacks of these subscriptions, the timer and the dispatcher capture `this`, so they
    // are dropped before the channel is closed.
    m_network = Subscription();
    m_events = Subscription();
    m_authorizations = Subscription();
    m_retry.reset();
    m_dispatcher.reset();
    if (m_channel) {
        // Nothing of this object is touched once the channel has gone quiet.
        auto channel = std::move(m_channel);
        m_tasks.start(channel->disconnect());
    }
}

void UserChannelSubscriber::start()
{
    // The dispatcher doubles as the mark that the subscriber was started. Without an account
    // repository or a channel factory nothing is followed.
    if (m_dispatcher || !m_auth || !m_factory)
        return;
    AuthLifecycleCallbacks callbacks;
    callbacks.onSignedIn = [this](AuthState state) { return attach(state.session.userId); };
    callbacks.onSignedOut = [this] { return detach(); };
    m_dispatcher = std::make_unique<AuthLifecycleDispatcher>(m_auth, std::move(callbacks));
    m_dispatcher->start();
    if (m_online)
        m_network = m_online->watch().listen([this](const OnlineState &state) { onOnline(state); });
}

// Serves both the sign-in and the retries. A failed connect leaves `m_userId` set and `m_channel`
// empty, the state in which `retryNow` tries again.
QCoro::Task<> UserChannelSubscriber::attach(std::string userId)
{
    const auto alive = m_alive;
    if (m_channel) {
        auto detaching = detach();
        co_await std::move(detaching);
        if (!*alive)
            co_return;
    }
    // A retry comes with the same id, so its back-off keeps growing. After `detach` the id is
    // empty, so even the same user begins with the first delay and a first subscription.
    if (m_userId != userId) {
        m_subscribedBefore = false;
        m_nextRetry = firstRetry;
    }
    m_userId = userId;
    m_retry.reset();
    auto channel = m_factory->forUser(userId);
    m_subscribed = false;
    // Listens before connecting, so that an outcome reported while the connection is being made is
    // not missed.
    m_authorizations = channel->authorizations().listen(
        [this](const PushChannelAuthorization &outcome) {
            onAuthorization(std::holds_alternative<PushChannelSubscribed>(outcome));
        },
        [this](std::exception_ptr error) {
            m_logger.warning("user channel authorization stream error", ErrorInfo::of(error));
        });
    try {
        auto connecting = channel->connect();
        co_await std::move(connecting);
    } catch (...) {
        if (!*alive)
            co_return;
        m_logger.warning("forUser(" + userId + ").connect() failed",
                         ErrorInfo::of(std::current_exception()));
        m_authorizations = Subscription();
        // Not left for the next sign-in: a start while offline would miss every membership
        // change until then.
        scheduleRetry();
        co_return;
    }
    if (!*alive)
        co_return;
    // Set only after `connect` has completed; from here on `isAttached` is true and `retryNow`
    // does nothing.
    m_channel = channel;
    m_events = channel->events().listen([this](const PushEvent &event) { onPushEvent(event); },
                                        [this](std::exception_ptr error) {
                                            m_logger.warning("user channel stream error",
                                                             ErrorInfo::of(error));
                                        });
    m_logger.info("subscribed to private-user." + userId);
}

QCoro::Task<> UserChannelSubscriber::detach()
{
    const auto alive = m_alive;
    m_events = Subscription();
    m_authorizations = Subscription();
    m_retry.reset();
    m_subscribed = false;
    // The channel and the user id leave the members before the wait for the disconnect, so a
    // network report in the meantime finds no user and opens nothing. The local pointer keeps the
    // channel alive until the disconnect is over.
    auto channel = std::move(m_channel);
    m_channel.reset();
    m_userId.reset();
    if (!channel)
        co_return;
    // A failed disconnect is only logged, so it reaches neither the sign-out nor an `attach`
    // waiting for this.
    try {
        auto disconnecting = channel->disconnect();
        co_await std::move(disconnecting);
    } catch (...) {
        if (*alive)
            m_logger.warning("user channel disconnect failed",
                             ErrorInfo::of(std::current_exception()));
    }
}

void UserChannelSubscriber::onAuthorization(bool subscribed)
{
    // Refusals are the channel's own business; only subscriptions count here.
    if (!subscribed)
        return;
    m_subscribed = true;
    // A subscription that worked ends the back-off: the next failure waits the first delay again.
    m_nextRetry = firstRetry;
    // The first subscription of a user follows no loss, so there are no missed pushes to catch up
    // with.
    if (!m_subscribedBefore) {
        m_subscribedBefore = true;
        return;
    }
    m_logger.info("user channel subscribed again — refreshing the membership JWT for pushes "
                  "missed while it was down");
    if (m_actions.refreshAfterReconnect)
        m_actions.refreshAfterReconnect("reverb_user_channel_resubscribed");
}

void UserChannelSubscriber::onPushEvent(const PushEvent &event)
{
    if (event.name == "membership:added" || event.name == "membership:removed" ||
        event.name == "membership:updated") {
        // "membership:removed" becomes "reverb_membership_removed". The part "membership_removed"
        // is what the refresh coordinator looks for before it deletes media, so the colon has to
        // become an underscore.
        auto reason = "reverb_" + event.name;
        std::replace(reason.begin(), reason.end(), ':', '_');
        if (m_actions.refreshNow)
            m_actions.refreshNow(std::move(reason));
        return;
    }
    if (event.name == "scene.tagged") {
        // Ids that the event lacks are passed on as none; the text "null" appears in the log
        // alone.
        const auto slot = textOf(event.data, "rosterSlotId", "roster_slot_id");
        const auto scene = textOf(event.data, "sceneId", "scene_id");
        m_logger.info("scene.tagged received (rosterSlotId=" + slot.value_or("null") +
                      ", sceneId=" + scene.value_or("null") + ")");
        if (m_actions.onSceneTagged)
            m_actions.onSceneTagged(slot, scene);
        return;
    }
    m_logger.verbose("user channel: ignoring event=" + event.name);
}

void UserChannelSubscriber::onOnline(const OnlineState &state)
{
    if (state.isOffline() || !m_userId)
        return;
    // The network is there but no channel is open, so the attempt is made now instead of after the
    // rest of the back-off.
    if (!m_channel) {
        retryNow();
        return;
    }
    // Connected but refused (a token from before the network went away): ask again now.
    if (!m_subscribed && m_channel->isConnected())
        m_tasks.start(m_channel->reauthorize());
}

// Waits the current delay and doubles it for the next failure: 2, 4, 8, 16 and 32 s, then 60 s
// from there on, as 64 is cut to `maxRetry`.
void UserChannelSubscriber::scheduleRetry()
{
    if (!m_userId)
        return;
    if (!m_retry)
        m_retry = m_timers->createTimer([this] { retryNow(); });
    m_retry->start(m_nextRetry);
    // The type is named because the doubled delay is in milliseconds and `maxRetry` in seconds,
    // from which `std::min` could not deduce one type.
    m_nextRetry = std::min<std::chrono::milliseconds>(m_nextRetry * 2, maxRetry);
}

void UserChannelSubscriber::retryNow()
{
    // The user may have signed out, or the channel may have opened, since the retry was scheduled.
    if (!m_userId || m_channel)
        return;
    // `attach` takes the id by value, so its coroutine keeps the text when `detach` clears
    // `m_userId`.
    m_tasks.start(attach(*m_userId));
}

} // namespace zavro
