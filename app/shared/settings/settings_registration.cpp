/*
 * Registers the settings services in the locator, all built around one shared SettingsRepo. Lazy
 * factories look up their dependencies when they first run, so their order here is free.
 * StorageSettingsSource is the exception: it is built on the spot, which is why initSettings has
 * to run before registerSettingsPolicies.
 */
#include "app/shared/settings/settings_registration.h"

#include "app/shared/settings/auto_download_policy_impl.h"
#include "app/shared/settings/settings_repo_impl.h"
#include "app/shared/settings/storage_settings_source_impl.h"
#include "core/locator/service_locator.h"
#include "core/platform/key_value_store.h"
#include "domain/features/settings/feature_availability_service.h"
#include "domain/features/settings/settings_use_cases.h"

namespace zavro {

namespace {

// The factory captures the locator by reference, so the locator must outlive the first lookup.
// UseCase must be constructible from the shared SettingsRepo alone.
template <typename UseCase> void registerUseCase(ServiceLocator &locator)
{
    locator.registerLazySingleton<UseCase>(
        [&locator] { return std::make_shared<UseCase>(locator.get<SettingsRepo>()); });
}

} // namespace

void initSettings(ServiceLocator &locator)
{
    // The repository reads the store in its constructor, so the stored settings are loaded at the
    // first lookup, not here.
    locator.registerLazySingletonAs<SettingsRepo, SettingsRepoImpl>(
        [&locator] { return std::make_shared<SettingsRepoImpl>(locator.get<KeyValueStore>()); });
    registerUseCase<SetLanguageUseCase>(locator);
    registerUseCase<SetThemeUseCase>(locator);
    registerUseCase<GetAuthIdentifierUseCase>(locator);
    registerUseCase<SetAuthIdentifierUseCase>(locator);
    registerUseCase<SetAllowPlaybackOnMobileDataUseCase>(locator);
    registerUseCase<SetAllowDownloadOnMobileDataUseCase>(locator);
    registerUseCase<SetAutoDownloadUseCase>(locator);
    registerUseCase<SetInAppNotificationsEnabledUseCase>(locator);
    registerUseCase<SetAutomaticUpdateChecksUseCase>(locator);
    registerUseCase<SetStorageBudgetGbUseCase>(locator);
    registerUseCase<SetStorageFullPolicyUseCase>(locator);
    registerUseCase<SetFeatureEnabledUseCase>(locator);
    registerUseCase<ResetFeatureOverridesUseCase>(locator);
    locator.registerLazySingletonAs<FeatureAvailabilityService, FeatureAvailabilityServiceImpl>(
        [&locator] {
            return std::make_shared<FeatureAvailabilityServiceImpl>(locator.get<SettingsRepo>());
        });
}

void registerSettingsPolicies(ServiceLocator &locator)
{
    locator.registerLazySingletonAs<AutoDownloadPolicy, AutoDownloadPolicyImpl>([&locator] {
        return std::make_shared<AutoDownloadPolicyImpl>(locator.get<SettingsRepo>());
    });
    // make_shared runs during this call, so the lookup creates the repository if nothing has yet,
    // and the key-value store must be registered by now.
    locator.registerSingleton<StorageSettingsSource>(
        std::make_shared<StorageSettingsSourceImpl>(locator.get<SettingsRepo>()));
}

} // namespace zavro
