/*
 * Checks the English and German message catalogues and the loader that provides them. Whole
 * sentences are compared, because verbs, pronouns and noun endings change with the count, not just
 * the number shown. The final test covers which locale tags load, which are refused and what the
 * default catalogue is.
 */
#include "app/shared/l10n/app_localizations.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

// Used for languages expected to load; the refused ones are tested on the loader directly. The
// caller owns the returned catalogue.
std::unique_ptr<AppLocalizations> catalogueOf(const char *locale)
{
    auto loaded = loadAppLocalizations(locale);
    EXPECT_TRUE(loaded.ok()) << locale;
    return std::move(loaded).value();
}

} // namespace

TEST(AppLocalizations, PeriodsUseOrdinalsInEnglishAndNumbersInGerman)
{
    const auto en = catalogueOf("en");
    const auto de = catalogueOf("de");
    // English has separate endings for 1, 2 and 3, uses th for 4, and replaces the number with a
    // word for 0. German writes the number with a dot, as the checks below show.
    const std::pair<int, const char *> ordinals[] = {{0, "Start of no Half"},
                                                     {1, "Start of 1st Half"},
                                                     {2, "Start of 2nd Half"},
                                                     {3, "Start of 3rd Half"},
                                                     {4, "Start of 4th Half"}};
    for (const auto &[period, text] : ordinals)
        EXPECT_EQ(en->startOfPeriod(period), text);
    EXPECT_EQ(en->endOfPeriod(2), "End of 2nd Half");
    EXPECT_EQ(de->startOfPeriod(2), "Beginn 2. Halbzeit");
    EXPECT_EQ(de->endOfPeriod(1), "Ende 1. Halbzeit");
}

TEST(AppLocalizations, OpponentSummaryTakesOneAndOtherForms)
{
    const auto en = catalogueOf("en");
    const auto de = catalogueOf("de");
    EXPECT_EQ(en->opponentSceneSummary(0, 0), "0 scenes from 0 games");
    // Scenes come first, games second, and each count picks its own form: 1 and 3 give a singular
    // scene beside plural games. Zero takes the plural.
    EXPECT_EQ(en->opponentSceneSummary(1, 3), "1 scene from 3 games");
    EXPECT_EQ(de->opponentSceneSummary(1, 1), "1 Szene aus 1 Spiel");
    EXPECT_EQ(de->opponentSceneSummary(5, 2), "5 Szenen aus 2 Spielen");
}

TEST(AppLocalizations, ParkedAccountMessagesHaveZeroOneAndOtherForms)
{
    const auto en = catalogueOf("en");
    const auto de = catalogueOf("de");
    struct Case
    {
        std::int64_t n;
        const char *english;
        const char *german;
    };
    // Zero has a form of its own that names no number. One changes the verbs too: keeps 1 change
    // that was, and liegt in place of liegen. The closing sentence is the same for all three
    // counts. Adjacent literals are joined, so the space at the end of a piece belongs to the
    // expected text.
    const Case cases[] = {
        {0,
         "This device keeps changes of Ana that were not uploaded yet. Sign in again to upload "
         "them.",
         "Auf diesem Gerät liegen Änderungen von Ana, die noch nicht hochgeladen wurden. Melde "
         "dich "
         "erneut an, damit sie hochgeladen werden."},
        {1,
         "This device keeps 1 change of Ana that was not uploaded yet. Sign in again to upload "
         "them.",
         "Auf diesem Gerät liegt 1 Änderung von Ana, die noch nicht hochgeladen wurde. Melde dich "
         "erneut an, damit sie hochgeladen werden."},
        {7,
         "This device keeps 7 changes of Ana that were not uploaded yet. Sign in again to upload "
         "them.",
         "Auf diesem Gerät liegen 7 Änderungen von Ana, die noch nicht hochgeladen wurden. Melde "
         "dich erneut an, damit sie hochgeladen werden."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(en->parkedAccountBody(c.n, "Ana"), c.english);
        EXPECT_EQ(de->parkedAccountBody(c.n, "Ana"), c.german);
    }
    // For a single change the confirmation says The change, without a 1, while the German text for
    // three states the number.
    EXPECT_EQ(en->parkedAccountDiscardConfirmBody(1, "Ana"),
              "The change of Ana that was not uploaded will be deleted from this device for good. "
              "It cannot be restored.");
    EXPECT_EQ(de->parkedAccountDiscardConfirmBody(3, "Ana"),
              "Die 3 nicht hochgeladenen Änderungen von Ana werden endgültig von diesem Gerät "
              "gelöscht. Sie lassen sich nicht wiederherstellen.");
    // The name is filled in twice, once for whose changes they are and once for who has to sign in
    // again.
    EXPECT_EQ(en->parkedAccountSwitchBody(2, "Ana"),
              "This device keeps 2 changes of Ana that were not uploaded yet. They stay stored and "
              "are uploaded once Ana signs in again. To sign in with another account, they have to "
              "be deleted.");
}

TEST(AppLocalizations, LoaderSupportsGermanAndEnglishOnly)
{
    struct Case
    {
        const char *locale;
        // Language name reported by the loaded catalogue, or nullopt when the locale is refused.
        std::optional<std::string> loaded;
    };
    // Case is ignored and a region after a hyphen or underscore is dropped, so EN_gb loads en. The
    // language part has to match as a whole: deu is refused although it begins with de.
    const Case cases[] = {{"de", "de"},       {"de-AT", "de"},      {"de_AT", "de"},
                          {"EN_gb", "en"},    {"en", "en"},         {"fr", std::nullopt},
                          {"", std::nullopt}, {"deu", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        // The query and the loader must agree on each row, so a caller can ask first and then
        // load.
        EXPECT_EQ(isSupportedLocale(c.locale), c.loaded.has_value());
        const auto catalogue = loadAppLocalizations(c.locale);
        // The conditional evaluates one branch, so a refused locale is not dereferenced and yields
        // nullopt for the comparison.
        EXPECT_EQ(catalogue.ok() ? std::optional((*catalogue)->localeName()) : std::nullopt,
                  c.loaded);
    }
    // The default takes no locale and is German. Reading one message as well shows that its texts
    // are filled, not just its name.
    EXPECT_EQ(defaultAppLocalizations()->localeName(), "de");
    EXPECT_EQ(defaultAppLocalizations()->name(), "Name");
}
