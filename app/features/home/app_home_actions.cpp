/*
 * Carries out the home page's actions by passing them to the App's sheets, logout, box sign-in and
 * team set-up. Plain calls return at once, with the team set-up running on in m_tasks; the
 * coroutines hand their result back to the awaiting caller.
 */
#include "app/features/home/app_home_actions.h"

#include "app/features/account/account_sheets.h"
#include "app/features/account/parked_account_dialogs.h"
#include "app/features/box_auth/box_admin_auth_controller.h"
#include "app/features/recorder_entity_setup/recorder_entity_setup_coordinator.h"
#include "domain/features/account/account_session_use_cases.h"

namespace zavro {

AppHomeActions::AppHomeActions(AppHomeActionsServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{}

AppHomeActions::~AppHomeActions()
{
    // Closed in the body, while m_services still exists; the members are destroyed only
    // afterwards.
    m_tasks.close();
}

void AppHomeActions::openSignIn()
{
    // The sheets go with the App, before the locator that holds these actions.
    if (m_services.sheets)
        m_services.sheets->openSignIn();
}

void AppHomeActions::openInviteCode()
{
    Q_EMIT inviteCodeRequested();
}

void AppHomeActions::chooseTeams()
{
    // Needs a teamSetup that is not null, as it is called without a test.
    m_tasks.start(m_services.teamSetup->triggerManually());
}

QCoro::Task<bool> AppHomeActions::confirmDiscard(std::string accountLabel,
                                                 std::int64_t unsyncedChanges)
{
    // Without the sheets nobody can be asked, and false makes the caller keep the parked account.
    const QPointer<AccountSheets> sheets = m_services.sheets;
    if (!sheets)
        co_return false;
    auto asking = sheets->parkedDialogs()->confirmDiscard(std::move(accountLabel), unsyncedChanges);
    co_return co_await std::move(asking);
}

QCoro::Task<> AppHomeActions::discardParkedAccount()
{
    // The local copy shares ownership, so the use case outlives the wait even if these actions are
    // destroyed meanwhile.
    auto logout = m_services.logout;
    auto ending = (*logout)(true);
    co_await std::move(ending);
}

QCoro::Task<bool> AppHomeActions::signInAsBoxAdmin(std::string recorderBaseUrl,
                                                   std::string recorderId)
{
    auto opener = m_services.adminSignIn;
    auto signing = opener->signIn(std::move(recorderBaseUrl), std::move(recorderId));
    co_return co_await std::move(signing);
}

} // namespace zavro

#include "moc_app_home_actions.cpp"
