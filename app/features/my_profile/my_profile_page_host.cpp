/*
 * Creates the profile cubit from the App's services when QML completes the component, and closes
 * it when the host is destroyed. The cubit is given a callback that refreshes the App's roster
 * slots but holds the repository weakly, so the page does not prolong its life.
 */
#include "app/features/my_profile/my_profile_page_host.h"

#include "app/app/app.h"
#include "app/features/my_profile/my_profile_cubit.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "data/services/remote/http_client.h"
#include "data/services/roster/my_profile_api.h"
#include "data/services/roster/roster_claim_api.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/roster/my_roster_slots_repository_impl.h"

#include <QQmlEngine>

namespace zavro {

namespace {

// Takes the weak pointer by value, so the coroutine does not depend on the closure that called it.
QCoro::Task<> refreshRosterOf(std::weak_ptr<MyRosterSlotsRepositoryImpl> held)
{
    // The locked pointer stays in the coroutine frame and keeps the repository alive until its
    // refresh has finished. If the repository is already gone, there is nothing to refresh.
    const auto roster = held.lock();
    if (!roster)
        co_return;
    auto refreshing = roster->refresh();
    co_await std::move(refreshing);
}

} // namespace

MyProfilePageHost::MyProfilePageHost(QObject *parent) : QObject(parent) {}

MyProfilePageHost::~MyProfilePageHost()
{
    if (m_cubit)
        m_cubit->close();
}

void MyProfilePageHost::componentComplete()
{
    auto *engine = qmlEngine(this);
    auto *app = engine ? App::of(*engine) : nullptr;
    if (!app)
        return;
    m_cubit = create(app->locator());
    // Leaves deletion to the `unique_ptr` alone, not to the QML engine.
    if (m_cubit)
        QQmlEngine::setObjectOwnership(m_cubit.get(), QQmlEngine::CppOwnership);
    // Also emitted when `create` returned null, in which case QML reads a null cubit.
    Q_EMIT cubitChanged();
}

std::unique_ptr<MyProfileCubit> MyProfilePageHost::create(ServiceLocator &locator)
{
    const auto config = locator.getIfRegistered<AppConfig>();
    auto http = rosterApiHttpClient(config ? config->apiBaseUrl : AppConfig{}.apiBaseUrl);
    if (!http) {
        ZavroLogger("MyProfilePage")
            .warning("The profile has no client for the cloud", http.failure());
        return nullptr;
    }
    const auto tokens = storedAccessTokenOf(locator.getIfRegistered<ServerRepo>());
    std::weak_ptr<MyRosterSlotsRepositoryImpl> roster;
    try {
        // Another implementation makes the cast yield null, and an exception leaves `roster`
        // unset. Either way the page still loads and unlinks; the refresh afterwards just does
        // nothing.
        roster = std::dynamic_pointer_cast<MyRosterSlotsRepositoryImpl>(
            locator.getIfRegistered<MyRosterSlotsRepository>());
    } catch (const std::exception &error) {
        ZavroLogger("MyProfilePage").warning("The roster slots are not available", error);
    }
    auto cubit =
        std::make_unique<MyProfileCubit>(std::make_shared<MyProfileApi>(tokens, http.value()),
                                         std::make_shared<RosterClaimApi>(http.value(), tokens),
                                         [roster] { return refreshRosterOf(roster); });
    cubit->reload();
    return cubit;
}

} // namespace zavro

#include "moc_my_profile_page_host.cpp"
