#pragma once

#include "data/services/remote/router/glinet_api.h"

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class RecorderSetupPauses;

/// What the router's sign-in and scan gave: the networks, or the router's problem in its words.
struct RecorderRouterScan
{
    std::vector<GlinetWifiNetwork> networks;
    /// Empty when the scan worked.
    std::string problem;
};

/// The travel router as the set-up wizard speaks to it: its admin password in the secure store,
/// the sign-in and scan, joining the venue's Wi-Fi and the wait for its uplink.
/// - Without a password store no password is known, none is kept and none is forgotten.
/// - A scan the router refused for its password forgets the stored one, so the wizard asks for
///   it again on the next try.
/// - Once the wizard's `alive` flag is false, what resumes touches nothing and logs nothing: a
///   scan or a join gives back what it had, a wait gives false.
/// Owned by the wizard's bloc, whose router, pauses and logger it uses; main thread only.
class RecorderSetupRouter
{
public:
    RecorderSetupRouter(std::shared_ptr<GlinetApi> router,
                        std::shared_ptr<RouterPasswordStore> passwords, RecorderSetupPauses &pauses,
                        const ZavroLogger &logger, std::shared_ptr<bool> alive);

    QCoro::Task<std::optional<std::string>> storedPassword();
    /// Keeps the password the user typed; a store that cannot keep it is logged.
    QCoro::Task<> keepPassword(std::string password);
    QCoro::Task<RecorderRouterScan> scan();
    /// Lets the router join `ssid`; the router's problem in its words, empty when it joined.
    QCoro::Task<std::string> join(std::string ssid, std::string password);
    /// Asks for the router's uplink every `interval` until it is online (true) or the pauses'
    /// clock reaches `deadline` (false); a failed poll is logged and polled again.
    QCoro::Task<bool> waitForWan(std::chrono::milliseconds deadline,
                                 std::chrono::milliseconds interval);

private:
    std::shared_ptr<GlinetApi> m_router;
    std::shared_ptr<RouterPasswordStore> m_passwords;
    RecorderSetupPauses &m_pauses;
    const ZavroLogger &m_logger;
    std::shared_ptr<bool> m_alive;
};

} // namespace zavro
