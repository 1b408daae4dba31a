#include "app/shared/failures/app_message_dialogs.h"

#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/root_view_localizations.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

struct Dialogs
{
    explicit Dialogs(const char *language, AppMessageDialogs::Launcher launcher = {})
        : l10n(std::move(loadAppLocalizations(language)).value()),
          dialogs(rootView, std::move(launcher))
    {
        rootView->attach([this] { return l10n.get(); });
    }
    std::unique_ptr<AppLocalizations> l10n;
    std::shared_ptr<RootViewLocalizations> rootView = std::make_shared<RootViewLocalizations>();
    AppMessageDialogs dialogs;
};

} // namespace

TEST(AppMessageDialogs, ConfirmationsAnswerWithTheirButtonsAndOnlyTheDeletionCanBeDismissed)
{
    Dialogs d("de");
    auto deleting = d.dialogs.confirmDeletion("Derby");
    ASSERT_TRUE(d.dialogs.isOpen());
    EXPECT_EQ(d.dialogs.title(), "Bist du sicher?");
    EXPECT_EQ(d.dialogs.message(), "Möchtest du wirklich 'Derby' löschen?");
    d.dialogs.answer(true);
    EXPECT_EQ(runTask(std::move(deleting)), std::optional<bool>(true));

    auto dismissed = d.dialogs.confirmDeletion("Derby");
    d.dialogs.dismiss();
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
    EXPECT_FALSE(runTask(d.dialogs.confirmStopRecording()));
    EXPECT_FALSE(d.dialogs.isOpen());
}
