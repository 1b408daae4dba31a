#include "app/app/app_notice_texts.h"

#include "app/shared/l10n/app_localizations.h"

#include <gtest/gtest.h>

using namespace zavro;

TEST(AppNoticeTexts, SessionExpiredNamesTheChangesThatStayInBothLanguages)
{
    struct Case
    {
        std::optional<std::int64_t> parked;
        const char *german;
        const char *english;
    };
    const Case cases[] = {
        {std::nullopt, "Sitzung abgelaufen — bitte erneut anmelden.",
         "Session expired — please sign in again."},
        {0,
         "Sitzung abgelaufen — nicht hochgeladene Änderungen bleiben auf diesem Gerät. Melde dich "
         "erneut an, um sie hochzuladen.",
         "Session expired — changes that were not uploaded yet stay on this device. Sign in again "
         "to upload them."},
        {1,
         "Sitzung abgelaufen — 1 nicht hochgeladene Änderung bleibt auf diesem Gerät. Melde dich "
         "erneut an, um sie hochzuladen.",
         "Session expired — 1 change that was not uploaded yet stays on this device. Sign in "
         "again to upload them."},
        {5,
         "Sitzung abgelaufen — 5 nicht hochgeladene Änderungen bleiben auf diesem Gerät. Melde "
         "dich erneut an, um sie hochzuladen.",
         "Session expired — 5 changes that were not uploaded yet stay on this device. Sign in "
         "again to upload them."},
    };
    const AppLocalizationsDe de;
    const AppLocalizationsEn en;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parked ? std::to_string(*c.parked) : "none");
        EXPECT_EQ(sessionExpiredMessage(c.parked, de), c.german);
        EXPECT_EQ(sessionExpiredMessage(c.parked, en), c.english);
    }
}

TEST(AppNoticeTexts, UpdateAvailableCarriesTheVersion)
{
    EXPECT_EQ(updateAvailableMessage("2.4.0", AppLocalizationsEn{}),
              "Version 2.4.0 is ready to install.");
    EXPECT_EQ(updateAvailableMessage("2.4.0", AppLocalizationsDe{}),
              "Version 2.4.0 steht zur Installation bereit.");
    EXPECT_EQ(updateAvailableTitle(AppLocalizationsDe{}), "Update verfügbar");
}
