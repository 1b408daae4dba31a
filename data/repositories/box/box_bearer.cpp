/*
 * Handles the two credentials a box may be sent: it tests an admin token against a box, and
 * decides whether the account's token may go to one. The test is a race between the question and a
 * timer, both of which report into one shared outcome that the caller's coroutine awaits. The
 * decision is a chain of conditions without any network traffic, where the first one not met means
 * no token.
 */
#include "data/repositories/box/box_bearer.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/box/numeric_url.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/services/remote/box/zavro_box_connection.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/box/recorder_compatibility.h"
#include "domain/features/box/recorder_health.h"
#include "domain/features/box/recorder_trust.h"

#include <QHostAddress>
#include <QUrl>

namespace zavro {

namespace {

const ZavroLogger &log()
{
    static const ZavroLogger logger("BoxRepo");
    return logger;
}

using CheckOutcome = SharedOutcome<AdminTokenCheck>;

// Only an Unauthorized failure becomes Rejected. BoxAdminTokens::validated deletes a stored token
// on that answer, so other errors must not look like a refusal.
QCoro::Task<> askBox(std::shared_ptr<ZavroBoxConnection> probe,
                     std::shared_ptr<CheckOutcome> outcome)
{
    auto asking = probe->api().verifyAdminToken();
    auto answer = co_await std::move(asking);
    if (answer)
        outcome->complete(AdminTokenCheck::Accepted);
    else if (answer.failure().kind() == FailureKind::Unauthorized)
        outcome->complete(AdminTokenCheck::Rejected);
    else
        outcome->complete(AdminTokenCheck::Unreachable);
}

bool isLocalNetworkAddress(const std::string &baseUrl, bool loopbackIsLocalNetwork)
{
    const auto numeric = numericUrl(baseUrl);
    if (!numeric)
        return false;
    const auto host = QUrl(QString::fromStdString(*numeric)).host();
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    if (address.isLoopback())
        return loopbackIsLocalNetwork && host == QLatin1String("127.0.0.1");
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return isPrivateIpv4Host(host.toStdString());
    // For IPv6 this admits addresses such as fd00::1 (unique local) and fe80::1 (link-local).
    return address.isUniqueLocalUnicast() || address.isLinkLocal();
}

} // namespace

QCoro::Task<AdminTokenCheck> verifyBoxAdminToken(std::string recorderBaseUrl,
                                                 std::string adminToken,
                                                 std::chrono::milliseconds timeout,
                                                 bool loopbackIsLocalNetwork)
{
    ZavroBoxConnectionOptions options;
    options.recorderUrl = std::move(recorderBaseUrl);
    options.adminToken = std::move(adminToken);
    options.loopbackIsLocalNetwork = loopbackIsLocalNetwork;
    auto created = ZavroBoxConnection::create(std::move(options));
    if (!created)
        co_return AdminTokenCheck::Unreachable;
    auto probe = std::move(created).value();
    auto outcome = std::make_shared<CheckOutcome>();
    // The timer holds the outcome weakly, so its callback does not prolong the outcome's life and
    // does nothing once it is gone or already answered.
    std::weak_ptr<CheckOutcome> weak = outcome;
    auto timer = qtTimerSource()->createTimer([weak, timeout] {
        auto waiting = weak.lock();
        if (!waiting || waiting->isDone())
            return;
        log().warning("Admin-token probe timed out after " + std::to_string(timeout.count()) +
                      " ms");
        waiting->complete(AdminTokenCheck::Unreachable);
    });
    // Started ahead of the question, so the timeout covers all of it.
    timer->start(timeout);
    auto asking = askBox(probe, outcome);
    auto waiting = CheckOutcome::wait(outcome);
    const auto check = co_await std::move(waiting);
    // Dropped before the connection closes, so a slow close cannot set off the timeout warning
    // after an answer.
    timer.reset();
    // Disposing cancels a question still in flight, so the asking task ends before this one.
    auto closing = probe->dispose();
    co_await std::move(closing);
    co_await std::move(asking);
    co_return check;
}

std::optional<std::string> boxUserToken(const RecorderHealth &health,
                                        const ServerAuthSession *session,
                                        const RecorderTrust &trust, bool loopbackIsLocalNetwork)
{
    if (!session || session->token.empty() || health.mode != RecorderMode::Pro)
        return std::nullopt;
    if (health.recorderId.empty() || !trust.confirmsRecorder(health.recorderId))
        return std::nullopt;
    if (!isLocalNetworkAddress(health.recorderBaseUrl, loopbackIsLocalNetwork))
        return std::nullopt;
    // A device that took over the address of a pinned box, or copies its id at another one, is
    // not the box that was proven: the answering address must be the pinned one.
    const auto pinnedAt = trust.confirmedAddress(health.recorderId);
    // Both addresses go through numericUrl, so the same form is compared on each side. A pinned
    // address that is not numeric gives an empty optional, which differs from the answered one and
    // yields no token.
    const auto answeredAt = numericUrl(health.recorderBaseUrl);
    if (!pinnedAt || !answeredAt || numericUrl(*pinnedAt) != answeredAt)
        return std::nullopt;
    if (!recorderAcceptsSession(health, *session))
        return std::nullopt;
    return session->token;
}

} // namespace zavro
