#include "app/features/membership/deep_link_follower.h"

#include "app/features/account/account_sheets_shell.h"
#include "app/features/membership/invitation_deep_link_coordinator.h"
#include "app/features/membership/membership_refresh_coordinator.h"
#include "app/features/sharing/share_token_beacon.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/failures/app_message_dialogs.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/notices/root_view_localizations.h"
#include "app/shared/services/app_log.h"
#include "app/shared/services/deep_link_service.h"
#include "core/async/task_set.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/zavro_server_connection.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"

namespace zavro {

namespace {

// A new token carries the memberships the cloud knows now.
QCoro::Task<> refreshMembershipOf(std::shared_ptr<MembershipRefreshCoordinator> coordinator)
{
    auto refreshing = coordinator->refreshImmediately("invitation_accepted");
    co_await std::move(refreshing);
}

} // namespace

DeepLinkFollower::DeepLinkFollower(ServiceLocator &locator, std::shared_ptr<AppLinkSource> links,
                                   AppRouterController &router, const AccountSheetsShell &sheets,
                                   std::shared_ptr<TaskSet> tasks)
    : m_router(router), m_sheets(sheets), m_tasks(std::move(tasks))
{
    if (!links)
        return;
    auto http = HttpClient::create(HttpClientOptions{});
    if (!http) {
        appLog().warning("Links that open the App are not followed", http.failure());
        return;
    }
    const auto config = locator.get<AppConfig>();
    m_links = std::make_unique<DeepLinkService>(std::move(links), DeepLinkHosts::from(*config),
                                                std::move(http).value());
    startInvitations(locator);
    auto onInvitation = [this](std::string token) {
        if (m_disposed || !m_invitations)
            return;
        m_tasks->start(m_invitations->handle(std::move(token)));
    };
    // A landing link opens its page at the link's own path and query ("/share/<kind>?...",
    // "/claim/<token>").
    // A share token never reaches the router's location (which is logged and may be stored as
    // the last route): it waits in the beacon under the reference the location carries.
    auto onShareLanding = [this, shareTokens = locator.get<ShareTokenBeacon>()](QUrl link) {
        if (m_disposed)
            return;
        m_router.push(QString::fromStdString(shareLandingLocation(link, *shareTokens)));
    };
    m_tasks->start(m_links->start(std::move(onInvitation), std::move(onShareLanding)));
}

DeepLinkFollower::~DeepLinkFollower() = default;

void DeepLinkFollower::dispose()
{
    m_disposed = true;
    if (m_links)
        m_links->dispose();
}

void DeepLinkFollower::startInvitations(ServiceLocator &locator)
{
    HttpClientOptions options;
    options.baseUrl = locator.get<AppConfig>()->apiBaseUrl;
    // The cloud client's bounds: an acceptance never hangs on a silent server.
    options.timeouts.connect = ZavroServerConnection::connectTimeout;
    options.timeouts.receive = ZavroServerConnection::receiveTimeout;
    auto http = HttpClient::create(options);
    if (!http) {
        appLog().warning("Invitation links are not followed", http.failure());
        return;
    }
    InvitationDeepLinkServices services;
    services.currentAuthState = [auth = locator.get<AuthStateRepository>()] {
        return auth->current();
    };
    services.server = locator.get<ServerRepo>();
    // A signed-out user signs up in the App's account sheet; once the App is gone such an
    // invitation is dropped, as if the sheet had been closed.
    services.showSignUp =
        invitationSignUp([this] { return m_disposed ? nullptr : m_sheets.opener(); });
    // Nobody joins a team by a link alone: the App's standard dialog asks first.
    services.confirmJoining =
        invitationConfirmation([this, dialogs = locator.get<AppMessageDialogs>()] {
            return m_disposed ? nullptr : dialogs;
        });
    services.refreshMembership = [refresh = locator.get<MembershipRefreshCoordinator>()] {
        return refreshMembershipOf(refresh);
    };
    services.afterJoining = [this] {
        if (!m_disposed)
            m_router.goHome();
    };
    services.showSnackBar = [centre = locator.get<AppNoticeCenter>()](std::string text) {
        AppNoticeMessenger(centre.get()).showSnackBar(std::move(text));
    };
    services.localizations = [rootView = locator.get<RootViewLocalizations>()] {
        return rootView->current();
    };
    services.live = [this] { return !m_disposed; };
    m_invitations = std::make_unique<InvitationDeepLinkCoordinator>(std::move(services),
                                                                    std::move(http).value());
}

} // namespace zavro
