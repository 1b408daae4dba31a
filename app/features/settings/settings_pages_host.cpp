/*
 * Creates the containers a settings route needs and hands them to QML as properties. Two things
 * lead to `rebuild`, a changed route name and the completion of the component, and it acts only
 * once the component is complete and a service locator was found. Containers then stay until the
 * host is destroyed, apart from the update check, which each `createUpdateCheck` call replaces.
 */
#include "app/features/settings/settings_pages_host.h"

#include "app/app/app.h"
#include "app/features/settings/about_page_model.h"
#include "app/features/settings/app_update_cubit.h"
#include "app/features/settings/diagnostics_section_model.h"
#include "app/features/settings/storage_budget_cubit.h"
#include "app/features/storage/storage_cubit.h"
#include "app/shared/services/desktop_diagnostics.h"
#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"
#include "domain/features/app_update/app_update_service.h"
#include "domain/features/changelog/changelog_repository.h"
#include "domain/features/downloads/storage_budget_repository.h"

#include <QQmlEngine>

namespace zavro {

namespace {

// An error from the locator is treated like a service that is not registered, so callers handle
// just one case, null.
template <typename T> std::shared_ptr<T> optionalService(ServiceLocator &locator)
{
    try {
        return locator.getIfRegistered<T>();
    } catch (const ServiceLocatorError &) {
        return nullptr;
    }
}

} // namespace

SettingsPagesHost::SettingsPagesHost(QObject *parent) : QObject(parent) {}

SettingsPagesHost::~SettingsPagesHost()
{
    release();
}

// A name set while QML is still creating the object is only stored, because `rebuild` returns
// early until `componentComplete`.
void SettingsPagesHost::setRouteName(const QString &routeName)
{
    if (routeName == m_routeName)
        return;
    m_routeName = routeName;
    Q_EMIT routeNameChanged();
    rebuild();
}

void SettingsPagesHost::componentComplete()
{
    m_complete = true;
    // Without an engine or an App the locator stays null, and the host offers no containers.
    if (auto *engine = qmlEngine(this))
        if (auto *app = App::of(*engine)) {
            m_app = app;
            m_locator = &app->locator();
            m_timers = app->timers();
        }
    rebuild();
}

// The members are emptied first, so anything that reads the getters while the containers close
// finds null, not a half-closed object. The locals are destroyed on return, after every close
// call.
void SettingsPagesHost::release()
{
    auto budget = std::move(m_budget);
    auto storage = std::move(m_storage);
    auto about = std::move(m_about);
    auto updates = std::move(m_updates);
    auto diagnostics = std::move(m_diagnostics);
    auto check = std::move(m_updateCheck);
    if (budget)
        budget->close();
    if (storage)
        storage->close();
    if (updates)
        updates->close();
    if (check)
        check->close();
}

void SettingsPagesHost::rebuild()
{
    if (!m_complete || !m_locator)
        return;
    // A page's containers are made when its route first shows and kept while the settings area
    // is open: a page that goes is removed later than its route changes, and its bindings must
    // never read a container that is gone.
    const bool data = m_routeName == QLatin1String("SettingsDataRoute");
    const bool storage = m_routeName == QLatin1String("StorageRoute");
    const bool about = m_routeName == QLatin1String("SettingsAboutRoute");
    // Returning to a page whose container exists finds nothing missing and sends no signal.
    // Without a budget repository the budget stays null, so each change to the data route tries
    // again.
    const bool missing =
        (data && !m_budget) || (storage && !m_storage) || (about && !m_about && m_app);
    if (!missing)
        return;
    if (data && !m_budget)
        m_budget = createBudget(*m_locator, m_timers);
    if (storage && !m_storage)
        m_storage = std::make_unique<StorageCubit>(StorageServices::from(*m_locator));
    // The about page's containers are made as one group guarded by `m_about`; diagnostics stay
    // null when their service is absent.
    if (about && !m_about && m_app) {
        m_about = std::make_unique<AboutPageModel>(AboutPageServices::from(*m_app));
        m_updates =
            std::make_unique<AppUpdateCubit>(optionalService<AppUpdateService>(*m_locator),
                                             optionalService<GetChangelogEntryUseCase>(*m_locator));
        if (auto diagnostics = optionalService<DesktopDiagnostics>(*m_locator))
            m_diagnostics = std::make_unique<DiagnosticsSectionModel>(std::move(diagnostics));
    }
    Q_EMIT containersChanged();
}

AppUpdateCubit *SettingsPagesHost::createUpdateCheck()
{
    if (!m_locator)
        return nullptr;
    // Held here so that the old container outlives the switch to the new one.
    auto previous = std::move(m_updateCheck);
    m_updateCheck =
        std::make_unique<AppUpdateCubit>(optionalService<AppUpdateService>(*m_locator),
                                         optionalService<GetChangelogEntryUseCase>(*m_locator));
    // Forces a fresh check, so the dialog does not open with the service's earlier answer.
    m_updateCheck->checkNow(true);
    if (previous)
        previous->close();
    // The dialog may still read the old one until it takes the new one.
    if (previous)
        previous.release()->deleteLater();
    return m_updateCheck.get();
}

std::unique_ptr<StorageBudgetCubit>
SettingsPagesHost::createBudget(ServiceLocator &locator, std::shared_ptr<TimerSource> timers)
{
    // Tested here because the budget container is built only over an existing repository.
    auto repository = optionalService<StorageBudgetRepository>(locator);
    if (!repository)
        return nullptr;
    return std::make_unique<StorageBudgetCubit>(std::move(repository), std::move(timers));
}

} // namespace zavro

#include "moc_settings_pages_host.cpp"
