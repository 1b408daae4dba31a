/*
 * Checks where the notice stack is placed in a window and where AppNoticeMessenger sends snack
 * bars. Placement is a plain calculation tested by a table. The messenger puts snack bars into a
 * notice centre when there is one and otherwise hands them to the page's own presenter, so the
 * tests give it a centre, a page, both or neither and look at what arrives on each side.
 */
#include "app/shared/notices/notice_stack_placement.h"

#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/notices/notices_registration.h"
#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono_literals;

TEST(NoticeStackPlacement, KeepsClearOfReservationsWhileTheWindowLeavesRoom)
{
    struct Case
    {
        const char *what;
        double width, safeArea, bottom, end;
        NoticeStackPlacement expected;
    };
    // A margin of 12 is added at the end side: 300 + 12 = 312. A compact window uses the width
    // that is left, 500 - 12 - 12 = 476, or 500 - 112 - 12 = 376 with the reservation. At the
    // bottom 8 is added to the larger of safe area and reservation, not to their sum: 72 + 8 = 80,
    // and 90 + 8 = 98.
    const Case cases[] = {
        {"an end reservation of 300 in 800", 800, 0, 0, 300, {false, 300, 312, 0, 380, 8}},
        {"600 leaves too little: the edge", 800, 0, 0, 600, {false, 0, 12, 0, 380, 8}},
        {"a compact window spans it", 500, 0, 0, 0, {true, 0, 12, 12, 476, 8}},
        {"compact with an end reservation", 500, 0, 0, 100, {true, 100, 112, 12, 376, 8}},
        {"600 is no longer compact", 600, 0, 0, 0, {false, 0, 12, 0, 380, 8}},
        {"a bottom reservation 72 high lifts it to 80", 800, 0, 72, 0, {false, 0, 12, 0, 380, 80}},
        {"a larger safe area wins", 800, 90, 72, 0, {false, 0, 12, 0, 380, 98}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placeNoticeStack(c.width, c.safeArea, c.bottom, c.end), c.expected);
    }
}

TEST(AppNoticeMessenger, NumbersSnackBarsAndGivesTheDefaultSixSeconds)
{
    auto timers = std::make_shared<ManualTimerSource>();
    AppNoticeCenter centre(timers);
    AppNoticeMessenger messenger(&centre);
    messenger.showSnackBar("first");
    messenger.showSnackBar("second", 2s);
    messenger.showSnackBar("third", 2s);
    const auto shown = centre.visible();
    ASSERT_EQ(shown.size(), 3u);
    // Splits the running number off the id. Only the step between two numbers is compared, so the
    // test does not depend on where the count starts.
    const auto number = [](const std::string &id) {
        EXPECT_EQ(id.rfind("legacy-snackbar-", 0), 0u) << id;
        return std::stoll(id.substr(std::string{"legacy-snackbar-"}.size()));
    };
    EXPECT_EQ(number(shown[1].id), number(shown[0].id) + 1);
    EXPECT_EQ(shown[0].duration, 6s);
    EXPECT_EQ(shown[1].duration, 2s);
    EXPECT_EQ(shown[0].variant, AppNoticeVariant::Info);

    // The newest expired: hiding takes the next newest still there.
    centre.remove(shown[2].id);
    messenger.hideCurrentSnackBar();
    ASSERT_EQ(centre.visible().size(), 1u);
    EXPECT_EQ(centre.visible()[0].message, "first");

    messenger.showSnackBar("fourth");
    messenger.clearSnackBars();
    // Both "first" and "fourth" are gone, so clearing takes all snack bars and not just the
    // newest.
    EXPECT_TRUE(centre.visible().empty());
    EXPECT_TRUE(centre.legacyNoticeIds().empty());

    // With neither a centre nor a page behind it, the messenger drops its calls.
    AppNoticeMessenger withoutCentre(nullptr);
    withoutCentre.showSnackBar("dropped");
    withoutCentre.hideCurrentSnackBar();
}

namespace {

/// A page's own snack bars, as the page shows them.
class PageSnackBars : public SnackBarPresenter
{
public:
    void showSnackBar(const std::string &message, std::chrono::milliseconds duration) override
    {
        // Keeps the duration as passed, which shows the default that the messenger fills in.
        shown.emplace_back(message, duration);
    }
    void hideCurrentSnackBar() override { ++hidden; }
    void clearSnackBars() override { ++cleared; }

    std::vector<std::pair<std::string, std::chrono::milliseconds>> shown;
    int hidden = 0;
    int cleared = 0;
};

} // namespace

TEST(AppNoticeMessenger, WithoutACentreThePagesOwnPresenterShowsTheSnackBarsAsGiven)
{
    // An empty locator, so no centre is registered and only a page can make a messenger
    // worthwhile.
    ServiceLocator bare;
    EXPECT_FALSE(maybeAppNoticeMessenger(bare)) << "neither a centre nor a page: no messenger";

    auto page = std::make_shared<PageSnackBars>();
    auto messenger = maybeAppNoticeMessenger(bare, page);
    ASSERT_TRUE(messenger);
    messenger->showSnackBar("Saved");
    messenger->showSnackBar("Copied", 2s);
    messenger->hideCurrentSnackBar();
    messenger->clearSnackBars();
    // The page's own display times: the default stays 4 s, as the page shows any snack bar.
    const decltype(page->shown) expected{{"Saved", 4s}, {"Copied", 2s}};
    EXPECT_EQ(page->shown, expected);
    EXPECT_EQ(page->hidden, 1);
    EXPECT_EQ(page->cleared, 1);

    // A page that went takes nothing with it.
    page.reset();
    // The test no longer holds the page, so all it checks here is that both calls return.
    messenger->showSnackBar("dropped");
    messenger->hideCurrentSnackBar();
}

TEST(AppNoticeMessenger, TheRegisteredCentreTakesTheSnackBarsAndThePageIsNotAsked)
{
    ServiceLocator locator;
    auto timers = std::make_shared<ManualTimerSource>();
    // Registers the centre and a messenger, both of which the test fetches from the locator below.
    initNotifications(locator, timers);
    auto page = std::make_shared<PageSnackBars>();
    auto messenger = maybeAppNoticeMessenger(locator, page);
    ASSERT_TRUE(messenger);
    messenger->showSnackBar("Saved");
    // Sent through the locator's messenger, yet it lands in the same centre, behind "Saved".
    locator.get<AppNoticeMessenger>()->showSnackBar("Copied");
    const auto centre = locator.get<AppNoticeCenter>();
    ASSERT_EQ(centre->visible().size(), 2u);
    EXPECT_EQ(centre->visible()[0].message, "Saved");
    // The centre's default of 6 s applies here, not the 4 s a page gets.
    EXPECT_EQ(centre->visible()[0].duration, 6s);
    messenger->clearSnackBars();
    EXPECT_TRUE(centre->visible().empty());
    // The page was passed in but received nothing, so the centre takes precedence over it.
    EXPECT_TRUE(page->shown.empty());
    EXPECT_EQ(page->cleared, 0);
}
