#pragma once

#include "app/features/home/home_actions.h"

#include "core/async/task_set.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace zavro {

class AccountSheets;
class BoxAdminSignInOpener;
class LogoutServerUseCase;
class RecorderEntitySetupCoordinator;

/// What the App's home actions reach: the App's account sheets with their parked-account
/// questions, the logout that ends a parked session, the window's box sign-in and the team set-up.
struct AppHomeActionsServices
{
    QPointer<AccountSheets> sheets;
    std::shared_ptr<LogoutServerUseCase> logout;
    std::shared_ptr<BoxAdminSignInOpener> adminSignIn;
    std::shared_ptr<RecorderEntitySetupCoordinator> teamSetup;
};

/// The home page's actions in the running App. The invitation code sheet belongs to the home
/// page's view, which follows `inviteCodeRequested`. Main thread only; one per App, in the
/// service locator while the App runs.
class AppHomeActions final : public QObject, public HomeActions
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered with the App's account sheets")
public:
    explicit AppHomeActions(AppHomeActionsServices services, QObject *parent = nullptr);
    ~AppHomeActions() override;

    void openSignIn() override;
    void openInviteCode() override;
    void chooseTeams() override;
    QCoro::Task<bool> confirmDiscard(std::string accountLabel,
                                     std::int64_t unsyncedChanges) override;
    QCoro::Task<> discardParkedAccount() override;
    QCoro::Task<bool> signInAsBoxAdmin(std::string recorderBaseUrl,
                                       std::string recorderId) override;

Q_SIGNALS:
    /// The home page asks for the invitation code sheet.
    void inviteCodeRequested();

private:
    AppHomeActionsServices m_services;
    TaskSet m_tasks;
};

} // namespace zavro
