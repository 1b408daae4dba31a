/*
 * Starts the app's registrations on a ServiceLocator and checks what they write to the key-value
 * store and do to the notice center. Both tests call initialise on a locator of their own and then
 * work through the services it hands out. The store belongs to the fixture's base rather than to a
 * locator, so a second start finds what the first one wrote.
 */
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/settings/eight_k_playback_policy.h"
#include "domain/features/downloads/auto_download_policy.h"
#include "domain/features/downloads/storage_settings_source.h"
#include "domain/features/settings/feature_availability_service.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/settings/settings_use_cases.h"
#include "domain/notifications/notification_service.h"
#include "tests/app/di/registered_app_test.h"

using namespace zavro;
using namespace zavro::test;

namespace {

class SettingsRegistrationTest : public RegisteredAppTest
{
};

} // namespace

TEST_F(SettingsRegistrationTest, TheSettingsPersistUnderTheirKeyAcrossStarts)
{
    {
        // The inner scope ends the first locator before the second start, so the values read later
        // come from the store and not from a live instance.
        ServiceLocator locator;
        initialise(locator);
        // Nothing is written until the first change.
        EXPECT_FALSE(m_keyValues->getString("settings").has_value());
        ASSERT_TRUE(runTask(locator.get<SetLanguageUseCase>()->call(AppLanguage::En)).ok());
        ASSERT_TRUE(
            runTask(locator.get<SetFeatureEnabledUseCase>()->call(AppFeature::PlaybackV2, true))
                .ok());
        const auto stored = m_keyValues->getString("settings");
        ASSERT_TRUE(stored.has_value());
        // A search limited to position 0 is a prefix test: it fixes the order of the first two
        // keys and leaves the rest open.
        EXPECT_EQ(stored->rfind(R"({"language":"en","theme_mode":"dark",)", 0), 0u) << *stored;
        EXPECT_TRUE(locator.get<StorageSettingsSource>() && locator.get<AutoDownloadPolicy>());
        EXPECT_TRUE(locator.isRegistered<EightKPlaybackPolicy>());
    }
    ServiceLocator again;
    initialise(again);
    EXPECT_EQ(again.get<SettingsRepo>()->current().language, AppLanguage::En);
    EXPECT_TRUE(again.get<FeatureAvailabilityService>()->isAvailable(AppFeature::PlaybackV2));
}

TEST_F(SettingsRegistrationTest, ALogoutSuppressionClearsTheTimedNoticesOfTheService)
{
    ServiceLocator locator;
    initialise(locator);
    auto centre = locator.get<AppNoticeCenter>();
    TransientNoticeOptions service;
    service.source = AppNoticeSource::NotificationService;
    centre->upsert(AppNoticeSpec::transient("timed", "goes", service));
    // Without options this notice does not name the service as its source, so the suppression
    // leaves it.
    centre->upsert(AppNoticeSpec::transient("direct", "stays"));
    auto notifications = locator.get<NotificationService>();
    notifications->resume();
    notifications->suppress();
    ASSERT_EQ(centre->visible().size(), 1u);
    EXPECT_EQ(centre->visible()[0].id, "direct");
}
