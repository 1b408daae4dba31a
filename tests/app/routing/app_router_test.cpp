#include "app/routing/app_router.h"
#include "app/routing/app_router_controller.h"

#include "core/log/log_hub.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zavro;

namespace {

/// Sends every unknown entity home, as the global redirect does for a signed-in user.
AppRouter::Redirect knownEntities(std::vector<std::string> ids)
{
    return [ids = std::move(ids)](std::string_view location) -> std::optional<std::string> {
        constexpr std::string_view prefix = "/home/entities/";
        if (!location.starts_with(prefix))
            return std::nullopt;
        const auto id =
            location.substr(prefix.size(), location.find('/', prefix.size()) - prefix.size());
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            return std::nullopt;
        return "/home";
    };
}

} // namespace

TEST(AppRouter, APushedSettingsPageIsTheCurrentLocationUntilItCloses)
{
    AppRouter router("/home/entities/e1", knownEntities({"e1"}));
    std::vector<std::string> reported;
    router.setLocationListener([&](const std::string &location) { reported.push_back(location); });

    router.push(SettingsRoute{}.location());
    EXPECT_EQ(router.location(), "/settings");
    router.pop();
    EXPECT_EQ(router.location(), "/home/entities/e1");
    EXPECT_EQ(reported, (std::vector<std::string>{"/settings", "/home/entities/e1"}));
    const std::vector<RouterPage> pages{{HomeRoute{}, "/home", false},
                                        {EntityRoute{"e1"}, "/home/entities/e1", false}};
    EXPECT_EQ(router.pages(), pages);
}

TEST(AppRouter, BackFromAPagePlacedByGoLeadsToThePageUnderItOrHome)
{
    struct Case
    {
        const char *placed;
        const char *afterBack;
    };
    const Case cases[] = {
        {"/home/entities/e1", "/home"}, // the route's parent
        {"/me/profile", "/home"},       // a page of its own: home
        {"/settings/data", "/home"},    // the storage notice's target
        {"/settings/legal/privacy", "/settings/legal"},
        {"/home", "/home"}, // home stays
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.placed);
        AppRouter router("/home", nullptr);
        router.go(c.placed);
        router.pop();
        EXPECT_EQ(router.location(), c.afterBack);
    }
}

TEST(AppRouter, OnlyAPushedPageCanBePoppedSoALinkedPageLeavesByGoing)
{
    // A share link places its workspace with go: home lies under it, but there is nothing to
    // pop, and a back button that pops would do nothing.
    AppRouter router("/home", nullptr);
    router.go(SceneContainerRoute{"session:e1:s1"}.location());
    EXPECT_EQ(router.pages().size(), 2u);
    EXPECT_FALSE(router.canPop());
    router.push(SettingsRoute{}.location());
    EXPECT_TRUE(router.canPop());
    router.pop();
    EXPECT_FALSE(router.canPop());
}

TEST(AppRouter, RedirectsRunOnTheInitialLocationOnNavigationAndOnRefresh)
{
    std::vector<std::string> known{"e1"};
    AppRouter router("/home/entities/x",
                     [&](std::string_view location) { return knownEntities(known)(location); });
    EXPECT_EQ(router.location(), "/home");

    router.go("/home/entities/e1/tags");
    EXPECT_EQ(router.location(), "/home/entities/e1/tags");
    EXPECT_EQ(router.pages().size(), 3u);

    known.clear(); // the entity went away with a new application state
    router.refresh();
    EXPECT_EQ(router.location(), "/home");
}

TEST(AppRouter, AnUnknownLocationShowsAnEmptyPageAndThenFallsBackHome)
{
    LogHub::instance().clearHistory();
    AppRouter router("/home/entities", {});
    EXPECT_TRUE(router.showsUnknownLocation());
    EXPECT_EQ(router.location(), "/home/entities");
    const auto history = LogHub::instance().history();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().message,
              "Unknown route requested: /home/entities — falling back to HomeRoute");

    router.completeUnknownFallback();
    EXPECT_FALSE(router.showsUnknownLocation());
    EXPECT_EQ(router.location(), "/home");
    // Only while the unknown page is still shown.
    router.push("/storage");
    router.completeUnknownFallback();
    EXPECT_EQ(router.location(), "/storage");
}

TEST(AppRouter, ARedirectLoopCountsAsAnUnknownLocation)
{
    AppRouter router("/settings", [](std::string_view location) -> std::optional<std::string> {
        return location == "/settings" ? "/storage" : "/settings";
    });
    EXPECT_TRUE(router.showsUnknownLocation());
}

TEST(AppRouterController, TheBackGesturesLeadSomewhereFromEveryPageButHomeAndTheTeamPage)
{
    AppRouterController router(std::make_unique<AppRouter>("/home", nullptr));
    EXPECT_FALSE(router.canGoBack());
    const struct
    {
        const char *location;
        bool push;
    } cases[] = {
        {"/home/entities/e1/tags", false},    // placed by a link: the team lies under it
        {"/settings", false},                 // a top-level page alone: back is home
        {"/home/private-tags", true},         // pushed over home
        {"/home/scene-container/inbox", true} // pushed over home
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        router.go("/home");
        if (c.push)
            router.push(c.location);
        else
            router.go(c.location);
        EXPECT_TRUE(router.canGoBack());
    }
    // The team page home forwards to: the back gesture does not leave it.
    router.go("/home/entities/e1");
    EXPECT_FALSE(router.canGoBack());
    router.go("/no-such-page");
    EXPECT_FALSE(router.canGoBack()) << "the unknown-location page falls back by itself";
}

TEST(AppRouterController, ADeadEndTheAppStartedOnGoesHomeAndIsReportedEveryTime)
{
    const std::string restored = "/home/scene-container/session%3Ae1%3As1";
    AppRouterController router(std::make_unique<AppRouter>(restored, nullptr));
    std::vector<std::string> reported;
    router.setDeadEndListener([&](const std::string &location) { reported.push_back(location); });

    router.cannotShow(QString::fromStdString(restored));
    EXPECT_EQ(router.location().toStdString(), "/home");
    EXPECT_EQ(reported, std::vector<std::string>{restored});

    // Opened by the user, the same page stays: it says why and leads home itself.
    router.go(QString::fromStdString(restored));
    router.cannotShow(QString::fromStdString(restored));
    EXPECT_EQ(router.location().toStdString(), restored);
    EXPECT_EQ(reported.size(), 2u);
}
