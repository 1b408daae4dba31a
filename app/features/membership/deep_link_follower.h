#pragma once

#include <memory>

namespace zavro {

class AccountSheetsShell;
class AppLinkSource;
class AppRouterController;
class DeepLinkService;
class InvitationDeepLinkCoordinator;
class ServiceLocator;
class TaskSet;

/// Follows the links that open the App, when the host offers them: an invitation link goes to
/// the invitation coordinator (which signs up on the App's account sheets and asks in its
/// standard dialog), a landing link pushes its page. A link whose client cannot be built is not
/// followed; the log says why. After `dispose` no link is followed and no invitation goes on.
/// Main thread only; owned by the App, whose task set runs the handlings.
class DeepLinkFollower
{
public:
    DeepLinkFollower(ServiceLocator &locator, std::shared_ptr<AppLinkSource> links,
                     AppRouterController &router, const AccountSheetsShell &sheets,
                     std::shared_ptr<TaskSet> tasks);
    ~DeepLinkFollower();

    void dispose();

private:
    void startInvitations(ServiceLocator &locator);

    AppRouterController &m_router;
    const AccountSheetsShell &m_sheets;
    std::shared_ptr<TaskSet> m_tasks;
    std::unique_ptr<DeepLinkService> m_links;
    std::unique_ptr<InvitationDeepLinkCoordinator> m_invitations;
    bool m_disposed = false;
};

} // namespace zavro
