/*
 * Checks that localizations held by a plain QObject follow the language of an AppTranslator and
 * report a change through a callback. UnshownOwner counts the callbacks. The report is deferred,
 * so the tests switch the language first and then run the event loop with processEvents before
 * they look at the count.
 */
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/l10n/view_localizations.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

using namespace zavro;

namespace {

/// An object no QML engine has read: what a controller is before its first view shows it.
struct UnshownOwner
{
    QObject object;
    int changes = 0;
    // Declared last, so it is destroyed before the object and the counter that it uses.
    ViewLocalizations l10n{object, [this] { ++changes; }};
};

} // namespace

TEST(ViewLocalizations, AnOwnerNoViewHasShownFollowsEveryLanguageChangeOnce)
{
    AppTranslator translator;
    UnshownOwner owner;
    EXPECT_EQ(owner.l10n.get().localeName(), "de");

    ASSERT_TRUE(translator.setLanguage("en").ok());
    // The change is told from the event loop, once, however many announcements Qt made.
    EXPECT_EQ(owner.changes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.changes, 1);
    EXPECT_EQ(owner.l10n.get().localeName(), "en");
    EXPECT_EQ(owner.l10n.get().startOfPeriod(1), "Start of 1st Half");

    ASSERT_TRUE(translator.setLanguage("de").ok());
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.changes, 2);
    EXPECT_EQ(owner.l10n.get().startOfPeriod(1), "Beginn 1. Halbzeit");
}

TEST(ViewLocalizations, AnOwnerMadeAfterTheChangeSpeaksTheLanguageChosen)
{
    AppTranslator translator;
    ASSERT_TRUE(translator.setLanguage("en").ok());
    UnshownOwner owner;
    EXPECT_EQ(owner.l10n.get().localeName(), "en");
    // Running the loop shows that a change made before the owner existed is not reported to it
    // later.
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.changes, 0);
}

TEST(ViewLocalizations, AChangeAnnouncedAfterTheOwnerIsGoneCallsNothing)
{
    AppTranslator translator;
    auto owner = std::make_unique<UnshownOwner>();
    ASSERT_TRUE(translator.setLanguage("en").ok());
    // The owner goes between the announcement and its delivery; a late callback would write to a
    // deleted counter.
    owner.reset();
    QCoreApplication::processEvents();
    SUCCEED();
}
