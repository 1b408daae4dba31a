#include "app/features/account/jwt_refresh_scheduler.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/json/bounded_json.h"
#include "core/time/iso_time.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <algorithm>
#include <exception>
#include <limits>

namespace zavro {

using namespace std::chrono;

JwtRefreshScheduler::JwtRefreshScheduler(std::shared_ptr<AuthStateRepository> auth,
                                         std::shared_ptr<ServerRepo> server,
                                         std::shared_ptr<TimerSource> timers, WallClock clock)
    : m_auth(std::move(auth)), m_server(std::move(server)),
      m_clock(clock ? std::move(clock) : systemWallClock()), m_tasks(std::make_unique<TaskSet>())
{
    if (!timers)
        timers = qtTimerSource();
    m_timer = timers->createTimer([this] {
        m_pendingDelay.reset();
        onFire();
    });
}

JwtRefreshScheduler::~JwtRefreshScheduler()
{
    *m_alive = false;
    m_tokens.cancel();
    m_tasks->close();
}

void JwtRefreshScheduler::start()
{
    if (m_started)
        return;
    m_started = true;
    m_tokens = m_auth->watchToken().listen(
        [this](const std::optional<std::string> &token) { onToken(token); },
        [this](std::exception_ptr error) {
            m_logger.warning("watchToken errored", ErrorInfo::of(error));
        });
}

std::optional<milliseconds> JwtRefreshScheduler::pendingDelay() const
{
    return m_timer->isActive() ? m_pendingDelay : std::nullopt;
}

void JwtRefreshScheduler::onToken(const std::optional<std::string> &token)
{
    m_token = token && !token->empty() ? token : std::nullopt;
    if (m_token)
        scheduleFor(*m_token);
    else
        cancel();
}

void JwtRefreshScheduler::cancel()
{
    m_timer->stop();
    m_pendingDelay.reset();
}

void JwtRefreshScheduler::arm(milliseconds delay)
{
    m_pendingDelay = delay;
    m_timer->start(delay);
}

void JwtRefreshScheduler::scheduleFor(const std::string &token)
{
    cancel();
    const auto expiry = decodeExpiry(token);
    if (!expiry) {
        m_logger.warning("JWT has no exp claim — skipping refresh schedule");
        return;
    }
    // A clock that runs ahead, or a token that has already expired, still waits the minimum:
    // a refresh at once would hammer the cloud in a loop with a token it keeps refusing.
    // In milliseconds: the difference of two far-apart time points would not fit the clock's
    // own finer unit.
    auto delay = duration_cast<milliseconds>(expiry->time_since_epoch()) - leadTime -
                 duration_cast<milliseconds>(m_clock().time_since_epoch());
    if (delay < minimumDelay)
        delay = minimumDelay;
    m_logger.info("scheduling JWT refresh in " +
                  std::to_string(duration_cast<seconds>(delay).count()) +
                  "s (exp=" + formatIsoTimeUtc(*expiry) + ")");
    arm(delay);
}

void JwtRefreshScheduler::onFire()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    m_tasks->start(runRefresh());
}

QCoro::Task<> JwtRefreshScheduler::runRefresh()
{
    const auto alive = m_alive;
    const std::optional<std::string> before = m_token;
    m_logger.info("refreshing JWT");
    bool retry = false;
    try {
        auto server = m_server;
        auto refreshing = server->reestablishSession();
        const auto refreshed = co_await std::move(refreshing);
        if (!*alive)
            co_return;
        if (!refreshed) {
            m_logger.warning("reestablishSession failed: " + refreshed.failure().message().value_or(
                                                                 refreshed.failure().kindName()));
            retry = true;
        } else if (refreshed.value() && before && refreshed.value()->token == *before) {
            // The session layer reports an unreachable cloud as success with the unchanged
            // session; the distinct token stream then stays silent and nothing would plan the
            // next attempt before the token expires.
            m_logger.warning("reestablishSession left the token unchanged — retrying");
            retry = true;
        }
    } catch (...) {
        if (!*alive)
            co_return;
        m_logger.warning("reestablishSession threw", ErrorInfo::of(std::current_exception()));
        retry = true;
    }
    m_refreshing = false;
    // A token that changed meanwhile (another sign-in, a sign-out) has planned for itself.
    if (retry && m_token && m_token == before)
        arm(duration_cast<milliseconds>(retryDelay));
}

std::optional<system_clock::time_point> JwtRefreshScheduler::decodeExpiry(const std::string &jwt)
{
    const auto first = jwt.find('.');
    if (first == std::string::npos)
        return std::nullopt;
    const auto second = jwt.find('.', first + 1);
    if (second == std::string::npos || jwt.find('.', second + 1) != std::string::npos)
        return std::nullopt;
    QByteArray payload = QByteArray::fromStdString(jwt.substr(first + 1, second - first - 1));
    // The standard alphabet is read too; padding is optional.
    payload.replace('+', '-').replace('/', '_');
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray &bytes = decoded.decoded;
    const auto claims =
        BoundedJson::parseAs("token claims", std::string_view(bytes.constData(), bytes.size()));
    if (!claims || !claims->is_object())
        return std::nullopt;
    const auto expClaim = claims->find("exp");
    if (expClaim == claims->end() || !expClaim->is_number_integer())
        return std::nullopt;
    // A peer can put any integer here. Far outside what a time point holds, it saturates to the
    // farthest time one can hold: seconds are bounded first so that turning them into
    // milliseconds cannot overflow, and the core reader then bounds the milliseconds.
    constexpr std::int64_t secondsBound = std::numeric_limits<std::int64_t>::max() / 1000;
    std::int64_t epochSeconds = 0;
    if (expClaim->is_number_unsigned()) {
        epochSeconds = static_cast<std::int64_t>(
            std::min(expClaim->get<std::uint64_t>(), static_cast<std::uint64_t>(secondsBound)));
    } else {
        epochSeconds = std::clamp(expClaim->get<std::int64_t>(), -secondsBound, secondsBound);
    }
    return timeFromEpochMillis(epochSeconds * 1000);
}

} // namespace zavro
