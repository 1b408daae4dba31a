/*
 * Signs in to the router, scans, joins a Wi-Fi network and polls for its uplink, handing failures
 * of the scan, join and polling to the wizard as values instead of exceptions. Each step is a
 * coroutine that the wizard may outlive or abandon. Those that read members after a wait first
 * copy the shared flag into their own frame and test that copy on resuming.
 */
#include "app/features/recorder_setup/recorder_setup_router.h"

#include "app/features/recorder_setup/recorder_setup_pauses.h"

namespace zavro {

RecorderSetupRouter::RecorderSetupRouter(std::shared_ptr<GlinetApi> router,
                                         std::shared_ptr<RouterPasswordStore> passwords,
                                         RecorderSetupPauses &pauses, const ZavroLogger &logger,
                                         std::shared_ptr<bool> alive)
    : m_router(std::move(router)), m_passwords(std::move(passwords)), m_pauses(pauses),
      m_logger(logger), m_alive(std::move(alive))
{}

QCoro::Task<std::optional<std::string>> RecorderSetupRouter::storedPassword()
{
    if (!m_passwords)
        co_return std::nullopt;
    auto reading = m_passwords->read();
    co_return co_await std::move(reading);
}

QCoro::Task<> RecorderSetupRouter::keepPassword(std::string password)
{
    // The copy lives in the coroutine frame, so it can still be read when this object is gone
    // after the wait.
    auto alive = m_alive;
    if (!m_passwords)
        co_return;
    auto writing = m_passwords->write(std::move(password));
    const bool kept = co_await std::move(writing);
    if (*alive && !kept)
        m_logger.warning("the router password could not be kept in the secure store");
}

QCoro::Task<RecorderRouterScan> RecorderSetupRouter::scan()
{
    auto alive = m_alive;
    RecorderRouterScan scan;
    bool refused = false;
    try {
        // Signing in comes first; if it throws, the scan is skipped and the handlers below fill in
        // the problem.
        auto signing = m_router->login();
        co_await std::move(signing);
        auto scanning = m_router->scanWifiNetworks();
        scan.networks = co_await std::move(scanning);
    } catch (const GlinetError &e) {
        scan.problem = e.what();
        // Only a refused sign-in costs the stored password; other failures leave it in place.
        refused = e.kind() == GlinetError::Kind::signInRefused;
    } catch (const std::exception &e) {
        scan.problem = e.what();
    }
    if (!*alive || scan.problem.empty())
        co_return scan;
    m_logger.warning("glinet login/scan failed", ErrorInfo("GlinetError", scan.problem));
    if (refused && m_passwords) {
        // Nothing after this wait touches a member, so the flag needs no second test.
        auto forgetting = m_passwords->forget();
        co_await std::move(forgetting);
    }
    co_return scan;
}

QCoro::Task<std::string> RecorderSetupRouter::join(std::string ssid, std::string password)
{
    auto alive = m_alive;
    std::string problem;
    try {
        auto joining = m_router->connectToWifi(std::move(ssid), std::move(password));
        co_await std::move(joining);
    } catch (const std::exception &e) {
        problem = e.what();
    }
    if (*alive && !problem.empty())
        m_logger.warning("glinet connectToWifi failed", ErrorInfo("GlinetError", problem));
    co_return problem;
}

// The deadline is a reading of the pauses' clock, not a length of time. It is tested only before a
// pause: with a deadline of 60000 and an interval of 2000, a clock at 59999 still allows a poll
// near 61999, and that poll may return true.
QCoro::Task<bool> RecorderSetupRouter::waitForWan(std::chrono::milliseconds deadline,
                                                  std::chrono::milliseconds interval)
{
    auto alive = m_alive;
    while (true) {
        if (m_pauses.now() >= deadline)
            co_return false;
        auto pausing = m_pauses.pause(interval);
        const bool waited = co_await std::move(pausing);
        if (!waited)
            co_return false;
        try {
            auto polling = m_router->getWanStatus();
            const auto wan = co_await std::move(polling);
            // The flag is tested here and in the handler, since a poll can end either way after
            // the wizard has closed.
            if (!*alive)
                co_return false;
            if (wan.online)
                co_return true;
        } catch (const std::exception &e) {
            if (!*alive)
                co_return false;
            m_logger.warning("WAN status poll failed — keep polling", ErrorInfo(e));
        }
    }
}

} // namespace zavro
