/*
 * Pins the JSON text form of the app settings: the exact keys and their order, the round trip
 * through text, what is refused on reading, and the defaults for absent keys.
 */
#include "domain/features/settings/app_settings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;

TEST(AppSettings, WritesAllTwelveKeysInOrderWithNullsForTheUnset)
{
    // Compared as exact text, so order, spacing and the explicit nulls are all part of the format;
    // the raw string pieces join into one line.
    EXPECT_EQ(AppSettings{}.toJsonText(),
              R"({"language":"de","theme_mode":"dark","auth_identifier":null,)"
              R"("allow_playback_on_mobile_data":true,"allow_download_on_mobile_data":false,)"
              R"("auto_download":null,"in_app_notifications_enabled":true,)"
              R"("automatic_update_checks":true,"debug_enabled":false,"storage_budget_gb":30,)"
              R"("storage_full_policy":"askUser","feature_overrides":{}})");

    AppSettings changed;
    changed.language = AppLanguage::En;
    changed.themeMode = ThemeMode::System;
    changed.authIdentifier = "coach@example.org";
    changed.autoDownload = false;
    changed.storageBudgetGb = 120;
    changed.storageFullPolicy = StorageFullPolicy::EvictOldest;
    // The two overrides are not in alphabetical order, so the text check below shows that the
    // order given here is kept.
    changed.featureOverrides = {{"voiceChannels", true}, {"sessionStats", false}};
    const auto text = changed.toJsonText();
    EXPECT_NE(text.find(R"("feature_overrides":{"voiceChannels":true,"sessionStats":false})"),
              std::string::npos);
    const auto again = AppSettings::fromJsonText(text);
    ASSERT_TRUE(again.ok()) << again.failure().toString();
    EXPECT_EQ(*again, changed);
}

TEST(AppSettings, ReadsWhatIsStoredAndRefusesWhatCannotBeRead)
{
    struct Case
    {
        const char *stored;
        bool decodes;
    };
    // Only language and theme_mode are required, and an unknown key such as old_key is ignored. A
    // known key must have the right type and an accepted value: 30.0 is refused for the budget, as
    // is 1 for a boolean override.
    const Case cases[] = {
        {R"({"language":"en","theme_mode":"light"})", true},
        {R"({"language":"en","theme_mode":"light","storage_budget_gb":1,"old_key":7})", true},
        {R"({"theme_mode":"light"})", false},
        {R"({"language":"en"})", false},
        {R"({"language":"fr","theme_mode":"light"})", false},
        {R"({"language":"en","theme_mode":"dim"})", false},
        {R"({"language":"en","theme_mode":"light","storage_full_policy":"deleteAll"})", false},
        {R"({"language":"en","theme_mode":"light","storage_budget_gb":30.0})", false},
        {R"({"language":"en","theme_mode":"light","debug_enabled":"yes"})", false},
        {R"({"language":"en","theme_mode":"light","feature_overrides":{"tacticsBoards":1}})",
         false},
        {R"(["language","en"])", false},
        {R"({"language":"en",)", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        const auto decoded = AppSettings::fromJsonText(c.stored);
        EXPECT_EQ(decoded.ok(), c.decodes);
        // Malformed text, a wrong top-level type and bad values are all reported as the same
        // failure kind.
        if (!decoded.ok()) {
            EXPECT_EQ(decoded.failure().kind(), FailureKind::Decoding);
        }
    }
}

TEST(AppSettings, MissingKeysTakeTheFreshInstallValues)
{
    const auto decoded = AppSettings::fromJsonText(
        R"({"language":"en","theme_mode":"light","storage_budget_gb":1})");
    ASSERT_TRUE(decoded.ok());
    // Starts from the defaults and changes just the three stored values, so the other fields must
    // come out as in AppSettings{}.
    AppSettings expected;
    expected.language = AppLanguage::En;
    expected.themeMode = ThemeMode::Light;
    // The lower bound of the budget applies only when the user sets it.
    expected.storageBudgetGb = 1;
    EXPECT_EQ(*decoded, expected);
}
