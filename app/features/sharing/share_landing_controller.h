#pragma once

#include "app/features/sharing/accept_opponent_share_cubit.h"
#include "app/features/sharing/sharing_kinds.h"
#include "domain/features/sharing/session_share_models.h"
#include "domain/features/sharing/share_urls.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zavro {

class ImportSessionShareUseCase;
class ImportSharedSessionUseCase;
class NotificationService;
class OneShotTimer;
class PermissionContextSource;
class PermissionService;
class PublicScenePreviewController;
class SaveSharedSceneUseCase;
class ServerRepo;
class ServiceLocator;
class SessionRepository;
class SessionShareRepo;
class ShareTokenBeacon;
class TimerSource;
class WatchEntitiesUseCase;
class Failure;

/// What the landing page found a link to mean, when it does not navigate away.
struct LandingResolving
{
    bool operator==(const LandingResolving &) const = default;
};
struct LandingPublicScene
{
    ShareScenePayload payload;
    bool operator==(const LandingPublicScene &) const = default;
};
struct LandingShareClaimed
{
    bool operator==(const LandingShareClaimed &) const = default;
};
struct LandingShareGone
{
    bool operator==(const LandingShareGone &) const = default;
};
struct LandingNoMember
{
    bool operator==(const LandingNoMember &) const = default;
};
struct LandingParseError
{
    LongUrlParseError error = LongUrlParseError::InvalidPath;
    bool operator==(const LandingParseError &) const = default;
};
using LandingResolution = std::variant<LandingResolving, LandingPublicScene, LandingShareClaimed,
                                       LandingShareGone, LandingNoMember, LandingParseError>;

struct ShareLandingServices
{
    std::shared_ptr<ShareTokenBeacon> beacon;
    std::shared_ptr<SessionShareRepo> shares;
    std::shared_ptr<ImportSessionShareUseCase> importShare;
    std::shared_ptr<ImportSharedSessionUseCase> importSession;
    std::shared_ptr<SaveSharedSceneUseCase> saveScene;
    /// The account session stream; none counts as signed out.
    std::shared_ptr<ServerRepo> server;
    std::shared_ptr<SessionRepository> sessions;
    std::shared_ptr<NotificationService> notifications;
    /// The accept sheet's teams and rights.
    std::shared_ptr<WatchEntitiesUseCase> entities;
    std::shared_ptr<PermissionService> permissions;
    std::shared_ptr<PermissionContextSource> permissionContext;
    /// Replaces the landing page by that location.
    std::function<void(std::string location)> navigate;
    /// Starts the App's update flow; none while no update launcher exists.
    std::function<void()> openUpdateFlow;
    /// Builds the public preview of a scene that could not be saved.
    std::function<std::unique_ptr<PublicScenePreviewController>(ShareScenePayload)> preview;
    /// The account wait; Qt timers unless given.
    std::shared_ptr<TimerSource> timers;
};

/// The page every share link ends on: it works out once what the link means for the user and
/// then navigates (into the inbox, an imported session or the user's own session), shows the
/// public scene preview, or shows one message with a way home. Main thread only; built by the
/// page factory for the route's location and owned with its page.
class ShareLandingController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the page factory with its services")
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(zavro::sharing_kinds::ShareLandingView view READ view NOTIFY resolutionChanged)
    /// "none", "no_access", "outdated_app", "invalid_link", "share_claimed", "share_gone".
    Q_PROPERTY(QString messageKind READ messageKind NOTIFY resolutionChanged)
    Q_PROPERTY(QString messageText READ messageText NOTIFY resolutionChanged)
    Q_PROPERTY(bool offersUpdate READ offersUpdate NOTIFY resolutionChanged)
    Q_PROPERTY(zavro::PublicScenePreviewController *preview READ preview NOTIFY resolutionChanged)
    /// The accept sheet while it is open.
    Q_PROPERTY(
        zavro::AcceptOpponentShareCubit *acceptSheet READ acceptSheet NOTIFY acceptSheetChanged)
    Q_MOC_INCLUDE("app/features/sharing/public_scene_preview_controller.h")

public:
    static constexpr auto accountWait = std::chrono::milliseconds{800};

    /// Resolves `location` on the next turn of the loop.
    ShareLandingController(ShareLandingServices services, QString location,
                           QObject *parent = nullptr);
    ~ShareLandingController() override;

    /// The services of the engine's locator, all of them registered; `navigate` and
    /// `openUpdateFlow` stay for the page factory to give.
    static ShareLandingServices servicesFrom(ServiceLocator &locator);

    QString location() const { return m_location; }
    const LandingResolution &resolution() const { return m_resolution; }
    ShareLandingView view() const;
    QString messageKind() const;
    QString messageText() const;
    bool offersUpdate() const;
    PublicScenePreviewController *preview() const { return m_preview.get(); }
    AcceptOpponentShareCubit *acceptSheet() const { return m_accept.get(); }
    /// Where the resolution navigated, when it did.
    const std::optional<std::string> &navigatedTo() const { return m_navigatedTo; }
    bool isDone() const { return m_done; }

    /// The accept sheet was closed (by the user or after linking).
    Q_INVOKABLE void closeAcceptSheet();
    /// The message's way home.
    Q_INVOKABLE void goHome();
    /// The message of a link from a newer version offers the update.
    Q_INVOKABLE void openUpdateFlow();

Q_SIGNALS:
    void resolutionChanged();
    void acceptSheetChanged();

private:
    struct Wait;

    void scheduleResolution();
    QCoro::Task<> resolve();
    QCoro::Task<> resolveToken(std::string token);
    QCoro::Task<bool> showAcceptSheet(SharedSessionSnapshot snapshot, std::string token);
    QCoro::Task<std::vector<AcceptTargetSession>>
    loadSessions(std::string entityId,
                 std::optional<std::chrono::system_clock::time_point> startsAt);
    QCoro::Task<> openMemberSession(std::string sessionId, std::optional<std::string> entityId);
    QCoro::Task<std::optional<std::string>> homeEntityOf(std::string sessionId);
    QCoro::Task<std::optional<std::string>> signedInOrg();
    QCoro::Task<> importSession(ShareSessionPayload payload);
    void navigateToSession(const std::string &entityId, const std::string &sessionId);
    void navigate(std::string refLocation);
    void show(LandingResolution resolution);
    void notifyFailure(const Failure &failure);
    void onAcceptState();

    ShareLandingServices m_services;
    QString m_location;
    bool m_done = false;
    LandingResolution m_resolution = LandingResolving{};
    std::optional<std::string> m_navigatedTo;
    std::unique_ptr<PublicScenePreviewController> m_preview;
    std::unique_ptr<AcceptOpponentShareCubit> m_accept;
    std::optional<std::string> m_acceptEntityId;
    std::coroutine_handle<> m_sheetWaiter;
    std::coroutine_handle<> m_accountWaiter;
    std::unique_ptr<OneShotTimer> m_accountTimer;
    std::optional<std::string> m_accountOrg;
    bool m_accountSeen = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
