/*
 * Gives box settings code its access to the connected box: an address and admin token looked up
 * afresh for each action, and pauses that can be cut short. The link's callbacks read the current
 * box state at each call, session joins their answers, and beginAction adds a check that the
 * caller still exists. Pauses are timers paired with a shared outcome that either the timer or
 * cancel settles.
 */
#include "app/features/box_config/box_admin_link.h"

#include "app/features/box/zavro_box_bloc.h"
#include "app/shared/notices/app_notice_center.h"
#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/services/remote/box/recorder_local_api_http.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/box/expected_box_disconnect_notifier.h"

#include <QPointer>

#include <algorithm>

namespace zavro {

namespace {

// Null both when the box state is gone and when it is not connected. The pointer leads into that
// state, so copy what is needed before any wait.
const BoxDiscoveryConnected *connectedIn(const QPointer<ZavroBoxBloc> &box)
{
    if (!box)
        return nullptr;
    return std::get_if<BoxDiscoveryConnected>(&box->state().box.discoveryStatus);
}

QCoro::Task<std::optional<std::string>>
boxStoredToken(QPointer<ZavroBoxBloc> box, std::shared_ptr<RecorderAdminTokenStore> tokens)
{
    const auto *connected = connectedIn(box);
    if (!connected || !connected->isAdmin || !tokens)
        co_return std::nullopt;
    const std::string recorderId = connected->recorderId;
    auto reading = tokens->getToken(recorderId);
    const auto stored = co_await std::move(reading);
    // Two different misses: the read failed, or it succeeded and no token is stored.
    if (!stored || !stored.value())
        co_return std::nullopt;
    // The box may have changed while the token was read: it goes only to the box it is for.
    const auto *still = connectedIn(box);
    if (!still || still->recorderId != recorderId)
        co_return std::nullopt;
    std::string token = *stored.value();
    co_return token;
}

} // namespace

QCoro::Task<std::optional<BoxAdminSession>> BoxAdminLink::session() const
{
    auto base = baseUrl ? baseUrl() : std::nullopt;
    // Without an address the token store is not read at all.
    if (!base || !adminToken)
        co_return std::nullopt;
    auto reading = adminToken();
    auto token = co_await std::move(reading);
    if (!token)
        co_return std::nullopt;
    co_return BoxAdminSession{*token, *base};
}

QCoro::Task<std::optional<BoxAdminSession>>
BoxAdminLink::beginAction(std::shared_ptr<bool> alive, std::function<void()> begin) const
{
    auto finding = session();
    auto found = co_await std::move(finding);
    if (!*alive || !found)
        co_return std::nullopt;
    // Runs only with a live caller and a session in hand, so a caller that marks itself busy here
    // is not left busy when nothing was found.
    begin();
    co_return found;
}

BoxAdminLink BoxAdminLink::servicesFrom(ServiceLocator &locator, ZavroBoxBloc *box)
{
    QPointer<ZavroBoxBloc> guarded(box);
    BoxAdminLink link;
    link.baseUrl = [guarded]() -> std::optional<std::string> {
        const auto *connected = connectedIn(guarded);
        return connected ? std::optional(connected->recorderBaseUrl) : std::nullopt;
    };
    auto tokens = locator.get<RecorderAdminTokenStore>();
    link.adminToken = [guarded, tokens] { return boxStoredToken(guarded, tokens); };
    link.api = locator.get<RecorderLocalApi>();
    link.notices = locator.get<AppNoticeCenter>();
    link.expectedDisconnect = locator.get<ExpectedBoxDisconnectNotifier>();
    link.disconnectAdmin = locator.get<DisconnectAdminUseCase>();
    link.timers = qtTimerSource();
    return link;
}

struct BoxConfigPauses::Pending
{
    std::shared_ptr<SharedOutcome<bool>> outcome;
    std::unique_ptr<OneShotTimer> timer;
};

BoxConfigPauses::BoxConfigPauses(std::shared_ptr<TimerSource> timers)
    : m_timers(timers ? std::move(timers) : qtTimerSource())
{}

BoxConfigPauses::~BoxConfigPauses()
{
    cancel();
}

QCoro::Task<bool> BoxConfigPauses::pause(std::chrono::milliseconds length)
{
    auto outcome = std::make_shared<SharedOutcome<bool>>();
    if (m_cancelled)
        co_return false;
    auto pending = std::make_shared<Pending>();
    pending->outcome = outcome;
    // The timer's callback holds the outcome weakly, so it does not prolong its life and does
    // nothing once the outcome is gone.
    std::weak_ptr<SharedOutcome<bool>> weak = outcome;
    pending->timer = m_timers->createTimer([weak] {
        if (auto settled = weak.lock())
            settled->complete(true);
    });
    pending->timer->start(length);
    // Finished pauses are dropped at the next one rather than in the callback, where that would
    // destroy the timer while it is firing. After three pauses in a row only the third is still
    // listed.
    std::erase_if(m_pending, [](const auto &p) { return p->outcome->isDone(); });
    m_pending.push_back(pending);
    // Nothing of `this` after the wait: the container may be gone by then.
    const bool ranOut = co_await SharedOutcome<bool>::wait(outcome);
    co_return ranOut;
}

void BoxConfigPauses::cancel()
{
    // Set before the waiters are answered and not reset: one that resumes and pauses again gets
    // false at once. The list is taken out first, so such calls cannot disturb the loop.
    m_cancelled = true;
    for (const auto &pending : std::exchange(m_pending, {})) {
        pending->timer->stop();
        pending->outcome->complete(false);
    }
}

} // namespace zavro
