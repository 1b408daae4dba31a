/*
 * Wires the notice services into the locator as lazy singletons whose factories look up their own
 * dependencies. Notification setup then looks the service up itself, which builds it together with
 * the centre, the catalogue holder and the failure presentation it is made from. The storage
 * notices are registered separately and take the same centre, so both kinds of notice end up in
 * one place. The factories keep a reference to the locator, which must therefore outlive every
 * lookup that can still run them.
 */
#include "app/shared/notices/notices_registration.h"

#include "app/shared/failures/app_message_dialogs.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_inset_registry.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/notices/budget_exceeded_notifier.h"
#include "app/shared/notices/notification_presenters.h"
#include "app/shared/notices/root_view_localizations.h"
#include "app/shared/notices/storage_budget_notice_acknowledgement_store.h"
#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"
#include "core/platform/key_value_store.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/notifications/notification_service.h"

namespace zavro {

void initNotifications(ServiceLocator &locator, std::shared_ptr<TimerSource> timers)
{
    locator.registerLazySingleton<AppNoticeCenter>(
        [timers] { return std::make_shared<AppNoticeCenter>(timers); });
    // The pages' snack bars and banners go through the one centre.
    locator.registerLazySingleton<AppNoticeMessenger>(
        [&locator] { return std::make_shared<AppNoticeMessenger>(appNoticeMessenger(locator)); });
    locator.registerLazySingleton<AppNoticeInsetRegistry>(
        [] { return std::make_shared<AppNoticeInsetRegistry>(); });
    locator.registerLazySingleton<RootViewLocalizations>(
        [] { return std::make_shared<RootViewLocalizations>(); });
    // Shares the centre and the catalogue holder with the presenters below, so failures and other
    // notifications appear in the same stack and follow the same root view.
    locator.registerLazySingleton<FailurePresentation>([&locator] {
        return std::make_shared<FailurePresentation>(locator.get<AppNoticeCenter>(),
                                                     locator.get<RootViewLocalizations>());
    });
    locator.registerLazySingleton<AppMessageDialogs>([&locator] {
        return std::make_shared<AppMessageDialogs>(locator.get<RootViewLocalizations>());
    });
    locator.registerLazySingleton<NotificationService>([&locator] {
        return std::make_shared<NotificationService>(
            notificationPresenters(NoticePresenterContext{locator.get<AppNoticeCenter>(),
                                                          locator.get<RootViewLocalizations>()},
                                   locator.get<FailurePresentation>()));
    });
    // This is the first lookup of the service, so it must come after the registrations its factory
    // draws on.
    auto service = locator.get<NotificationService>();
    // Held weakly so that the callback stored in the service does not itself keep the centre
    // alive; once the centre is gone, a suppression does nothing here.
    std::weak_ptr<AppNoticeCenter> centre = locator.get<AppNoticeCenter>();
    service->setOnSuppress([centre] {
        if (auto alive = centre.lock())
            alive->clearTransientNotifications();
    });
}

void registerStorageBudgetNotices(ServiceLocator &locator)
{
    locator.registerLazySingleton<StorageBudgetNoticeAcknowledgementStore>([&locator] {
        return std::make_shared<StorageBudgetNoticeAcknowledgementStore>(
            locator.get<KeyValueStore>());
    });
    // No callback for opening the storage settings is passed, so it starts empty and has to be
    // supplied through setOpenStorage.
    locator.registerLazySingleton<BudgetExceededNotifier>([&locator] {
        return std::make_shared<BudgetExceededNotifier>(
            locator.get<AppNoticeCenter>(), locator.get<StorageBudgetRepository>(),
            locator.get<StorageBudgetNoticeAcknowledgementStore>());
    });
}

} // namespace zavro
