/*
 * Checks message dialogs whose calls return tasks that finish once the dialog is answered,
 * dismissed or replaced. A fixture joins the dialogs to a root view that supplies the texts and to
 * a timer source moved by hand, so delays pass without real waiting. Dialogs opened by the user
 * replace each other, while invitation prompts from outside queue behind an open one and accept a
 * confirmation only after holding the keyboard for a set time.
 */
#include "app/shared/failures/app_message_dialogs.h"

#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/root_view_localizations.h"
#include "core/async/timer_source.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

struct Dialogs
{
    explicit Dialogs(const char *language, AppMessageDialogs::Launcher launcher = {})
        : l10n(std::move(loadAppLocalizations(language)).value()),
          dialogs(rootView, std::move(launcher), timers)
    {
        // The callback reads l10n through this, so the struct must stay at its address; a test
        // that needs to destroy it early keeps it in a unique_ptr.
        rootView->attach([this] { return l10n.get(); });
    }
    std::unique_ptr<AppLocalizations> l10n;
    std::shared_ptr<RootViewLocalizations> rootView = std::make_shared<RootViewLocalizations>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    // Declared last because its constructor takes rootView and timers, whose default initialisers
    // must have run by then. It is also destroyed first, while both still exist.
    AppMessageDialogs dialogs;
};

} // namespace

TEST(AppMessageDialogs, ConfirmationsAnswerWithTheirButtonsAndOnlyTheDeletionCanBeDismissed)
{
    Dialogs d("de");
    auto deleting = d.dialogs.confirmDeletion("Derby");
    // The dialog is open before its task is run, so the call itself does the opening and runTask
    // merely collects the answer.
    ASSERT_TRUE(d.dialogs.isOpen());
    EXPECT_EQ(d.dialogs.title(), "Bist du sicher?");
    EXPECT_EQ(d.dialogs.message(), "Möchtest du wirklich 'Derby' löschen?");
    d.dialogs.answer(true);
    EXPECT_EQ(runTask(std::move(deleting)), std::optional<bool>(true));

    auto dismissed = d.dialogs.confirmDeletion("Derby");
    d.dialogs.dismiss();
    // A deletion has three outcomes: true, false, and nullopt for a dialog that ended without an
    // answer. Stopping a recording returns a plain bool instead.
    EXPECT_EQ(runTask(std::move(dismissed)), std::nullopt);

    auto stopping = d.dialogs.confirmStopRecording();
    EXPECT_EQ(d.dialogs.title(), "Aufnahme stoppen");
    d.dialogs.dismiss(); // a tap outside does nothing here
    EXPECT_TRUE(d.dialogs.isOpen());
    d.dialogs.answer(false);
    EXPECT_FALSE(runTask(std::move(stopping)));

    // A newer dialog ends the open one with none.
    auto first = d.dialogs.confirmDeletion("A");
    auto second = d.dialogs.confirmStopRecording();
    EXPECT_EQ(runTask(std::move(first)), std::nullopt);
    d.dialogs.answer(true);
    EXPECT_TRUE(runTask(std::move(second)));
}

TEST(AppMessageDialogs, AnAddressThatDoesNotOpenIsReportedInTheUsersLanguage)
{
    int launches = 0;
    Dialogs d("en", [&](const QUrl &) -> bool {
        // The first launch throws and the second returns false; both must end in the same error
        // dialog, with no exception reaching the caller.
        if (++launches == 1)
            throw std::runtime_error("no handler");
        return false;
    });
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto launching = d.dialogs.launchUrl(QUrl("https://127.0.0.1/legal"));
        ASSERT_TRUE(d.dialogs.isOpen());
        EXPECT_EQ(d.dialogs.kind(), AppMessageDialogs::ErrorMessage);
        EXPECT_EQ(d.dialogs.title(), "Error on Launching URL");
        EXPECT_EQ(d.dialogs.message(), "Could not launch URL https://127.0.0.1/legal.");
        // The launch task waits for the error dialog to be closed, so it is answered before the
        // task is run to its end.
        d.dialogs.answer(false);
        runTask(std::move(launching));
    }
    EXPECT_EQ(launches, 2);

    Dialogs opened("en", [](const QUrl &) { return true; });
    runTask(opened.dialogs.launchUrl(QUrl("https://127.0.0.1/legal")));
    EXPECT_FALSE(opened.dialogs.isOpen());
}

TEST(AppMessageDialogs, WithoutARootViewNothingOpens)
{
    Dialogs d("de");
    d.rootView->detach();
    EXPECT_EQ(runTask(d.dialogs.confirmDeletion("Derby")), std::nullopt);
    // With no way to ask, the bool result is false, so the recording goes on.
    EXPECT_FALSE(runTask(d.dialogs.confirmStopRecording()));
    EXPECT_FALSE(d.dialogs.isOpen());
}

TEST(AppMessageDialogs, APromptFromOutsideWaitsForTheOpenDialogAndConfirmsOnlyOnceItHeldTheKeys)
{
    Dialogs d("de");
    auto deleting = d.dialogs.confirmDeletion("Derby");
    auto inviting = d.dialogs.confirmInvitation("Mannschaft beitreten?", "Jana lädt dich ein.");
    // The dialog the user opened stays; the prompt waits behind it.
    EXPECT_EQ(d.dialogs.kind(), AppMessageDialogs::DeletionConfirmation);
    EXPECT_FALSE(d.dialogs.fromOutside());
    // A dialog the user opened can be confirmed at once, without the keyboard having been reported
    // as held.
    EXPECT_TRUE(d.dialogs.confirmEnabled());
    d.dialogs.answer(true);
    EXPECT_EQ(runTask(std::move(deleting)), std::optional<bool>(true));
    // The waiting prompt does not have to open within the answer call, so the test runs the event
    // loop until it appears.
    ASSERT_TRUE(runUntil([&] { return d.dialogs.isOpen(); }));
    EXPECT_EQ(d.dialogs.kind(), AppMessageDialogs::InvitationConfirmation);
    EXPECT_EQ(d.dialogs.message(), "Jana lädt dich ein.");
    EXPECT_TRUE(d.dialogs.fromOutside());

    // Join answers once the prompt has held the keyboard for the whole delay, not before, and
    // not by time that passed while it did not hold it.
    d.dialogs.answer(true);
    EXPECT_TRUE(d.dialogs.isOpen()) << "confirmed before the prompt was even shown";
    d.timers->advance(AppMessageDialogs::outsidePromptDelay);
    // The full delay has passed, but none of it counts, since the keyboard was not held yet.
    EXPECT_FALSE(d.dialogs.confirmEnabled());
    d.dialogs.setKeyboardHeld(true);
    d.timers->advance(AppMessageDialogs::outsidePromptDelay - 1ms);
    EXPECT_FALSE(d.dialogs.confirmEnabled());
    d.dialogs.answer(true);
    EXPECT_TRUE(d.dialogs.isOpen());
    // Losing the keyboard resets the count. The prompt has now held it for the delay less 1 ms,
    // and will do so again below; if both spans were added up, Join would already be enabled at
    // the next check. It takes the final 1 ms of the second span to enable it.
    d.dialogs.setKeyboardHeld(false);
    d.timers->advance(1s);
    d.dialogs.setKeyboardHeld(true);
    d.timers->advance(AppMessageDialogs::outsidePromptDelay - 1ms);
    EXPECT_FALSE(d.dialogs.confirmEnabled());
    d.timers->advance(1ms);
    EXPECT_TRUE(d.dialogs.confirmEnabled());
    d.dialogs.setKeyboardHeld(false);
    EXPECT_FALSE(d.dialogs.confirmEnabled()) << "a prompt that lost the keyboard kept its Join";
    // Even after Join had been enabled once, a lost keyboard demands the whole delay again.
    d.dialogs.setKeyboardHeld(true);
    d.timers->advance(AppMessageDialogs::outsidePromptDelay);
    d.dialogs.answer(true);
    EXPECT_TRUE(runTask(std::move(inviting)));
    EXPECT_FALSE(d.dialogs.isOpen());

    // Backing out needs no wait.
    auto declining = d.dialogs.confirmInvitation("Mannschaft beitreten?", "Ole lädt dich ein.");
    // With no other dialog open, a prompt opens within the call instead of queueing.
    ASSERT_TRUE(d.dialogs.isOpen());
    d.dialogs.answer(false);
    EXPECT_FALSE(runTask(std::move(declining)));

    // Prompts still waiting when the dialogs go end unanswered.
    auto dialogs = std::make_unique<Dialogs>("de");
    auto open = dialogs->dialogs.confirmStopRecording();
    auto waiting = dialogs->dialogs.confirmInvitation("Mannschaft beitreten?", "Jana.");
    // Both tasks outlive the object that made them. Its destruction must finish them with false,
    // or whoever awaits them would hang.
    dialogs.reset();
    EXPECT_FALSE(runTask(std::move(open)));
    EXPECT_FALSE(runTask(std::move(waiting)));
}
