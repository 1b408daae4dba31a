#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AppNoticeCenter;
class DisconnectAdminUseCase;
class ExpectedBoxDisconnectNotifier;
class OneShotTimer;
class RecorderLocalApi;
class ServiceLocator;
class TimerSource;
class ZavroBoxBloc;
template <typename T> class SharedOutcome;

/// The connected box's base URL with the admin token stored for it.
struct BoxAdminSession
{
    std::string token;
    std::string baseUrl;
    bool operator==(const BoxAdminSession &) const = default;
};

/// What the box's administration pages are built from. Each look-up reads the box link at the
/// moment of the call, so a page never sends a token to a box that is no longer the connected
/// one; the token is read only while the link says the user is admin of that box.
struct BoxAdminLink
{
    /// The connected box's base URL; none without one.
    std::function<std::optional<std::string>()> baseUrl;
    /// The stored admin token of the connected box while it was opened as admin; none otherwise.
    std::function<QCoro::Task<std::optional<std::string>>()> adminToken;
    std::shared_ptr<RecorderLocalApi> api;
    std::shared_ptr<AppNoticeCenter> notices;
    std::shared_ptr<ExpectedBoxDisconnectNotifier> expectedDisconnect;
    std::shared_ptr<DisconnectAdminUseCase> disconnectAdmin;
    /// The clock of the pages' pauses (polls while a change settles).
    std::shared_ptr<TimerSource> timers;

    /// Base URL and token together; none when either is missing.
    QCoro::Task<std::optional<BoxAdminSession>> session() const;
    /// The start of an action of a page's container: the session, when the page is still open
    /// once it has been looked up (`alive`) and the box gave one; `begin` (the page marking
    /// itself busy) has then run, before the action sends anything. None, and nothing marked,
    /// otherwise.
    QCoro::Task<std::optional<BoxAdminSession>> beginAction(std::shared_ptr<bool> alive,
                                                            std::function<void()> begin) const;
    /// Over the App's box state and services.
    static BoxAdminLink servicesFrom(ServiceLocator &locator, ZavroBoxBloc *box);
};

/// Pauses of a page's container on its clock seam. `cancel()` (the container's close) ends every
/// pause still running, answering false, so nothing waits past its container. Main thread only.
class BoxConfigPauses
{
public:
    explicit BoxConfigPauses(std::shared_ptr<TimerSource> timers);
    ~BoxConfigPauses();
    BoxConfigPauses(const BoxConfigPauses &) = delete;
    BoxConfigPauses &operator=(const BoxConfigPauses &) = delete;

    /// True when the pause ran out, false when it was cancelled.
    QCoro::Task<bool> pause(std::chrono::milliseconds length);
    void cancel();

private:
    struct Pending;
    std::shared_ptr<TimerSource> m_timers;
    std::vector<std::shared_ptr<Pending>> m_pending;
    bool m_cancelled = false;
};

} // namespace zavro
