/*
 * Checks the exact German and English wording of the session-expired and update-available notices.
 * Each test loads both localizations first and hands them to the text functions, so no App and no
 * window is needed. Whole strings are compared, which makes a changed dash, verb or plural form
 * fail.
 */
#include "app/app/app_notice_texts.h"

#include "app/shared/l10n/app_localizations.h"

#include <gtest/gtest.h>

using namespace zavro;

TEST(AppNoticeTexts, SessionExpiredNamesTheChangesThatStayInBothLanguages)
{
    struct Case
    {
        // Null and zero are different cases: null only asks the user to sign in, while zero still
        // says that changes stay on the device, without giving a number.
        std::optional<std::int64_t> parked;
        const char *german;
        const char *english;
    };
    // 1 has a row of its own because the grammar changes with it: "1 change ... stays ... upload
    // it" against "5 changes ... stay ... upload them".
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
         "again to upload it."},
        {5,
         "Sitzung abgelaufen — 5 nicht hochgeladene Änderungen bleiben auf diesem Gerät. Melde "
         "dich erneut an, um sie hochzuladen.",
         "Session expired — 5 changes that were not uploaded yet stay on this device. Sign in "
         "again to upload them."},
    };
    const auto de = loadAppLocalizations("de");
    const auto en = loadAppLocalizations("en");
    // Both results are dereferenced twice below, so a failed load has to end the test here.
    ASSERT_TRUE(de.ok() && en.ok());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parked ? std::to_string(*c.parked) : "none");
        EXPECT_EQ(sessionExpiredMessage(c.parked, **de), c.german);
        EXPECT_EQ(sessionExpiredMessage(c.parked, **en), c.english);
    }
    EXPECT_EQ(sessionExpiredAction(**de), "Anmelden");
    EXPECT_EQ(sessionExpiredAction(**en), "Sign in");
}

TEST(AppNoticeTexts, UpdateAvailableCarriesTheVersion)
{
    const auto de = loadAppLocalizations("de");
    const auto en = loadAppLocalizations("en");
    ASSERT_TRUE(de.ok() && en.ok());
    EXPECT_EQ(updateAvailableMessage("2.4.0", **en), "Version 2.4.0 is ready to install.");
    EXPECT_EQ(updateAvailableMessage("2.4.0", **de),
              "Version 2.4.0 steht zur Installation bereit.");
    EXPECT_EQ(updateAvailableTitle(**de), "Update verfügbar");
}
