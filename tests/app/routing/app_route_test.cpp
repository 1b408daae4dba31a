/*
 * Checks the conversion between typed routes and location strings in both directions, and what a
 * parsed location says about navigation. routeLocation() turns a route into an escaped location;
 * matchRouteLocation() returns either a failure or a match holding the route, the matched path and
 * the stack of pages to show. The remaining tests look up presentation, navigation and name per
 * route, and check how a path is split and unescaped.
 */
#include "app/routing/app_route.h"

#include "domain/models/scene_container/scene_container_ref.h"

#include <gtest/gtest.h>

#include <set>

using namespace zavro;

namespace {

std::string sessionRef(std::string entityId, std::string sessionId)
{
    // The reference escapes its own parts before the route escapes the whole again. "ent 1" and
    // "s/1" become "session:ent%201:s%2F1", and inside the path each percent sign turns into %25,
    // giving "ent%25201".
    return SceneContainerRef{SessionContainerRef{std::move(entityId), std::move(sessionId)}}
        .toLocation();
}

} // namespace

TEST(AppRoute, EveryRouteClassBuildsItsLocationAndParsesBack)
{
    struct Case
    {
        AppRoute route;
        const char *location;
    };
    const Case cases[] = {
        {LogInfoRoute{}, "/log-info"},
        {HomeRoute{}, "/home"},
        {PrivateTagsRoute{}, "/home/private-tags"},
        {SceneContainerRoute{"inbox"}, "/home/scene-container/inbox"},
        {SceneContainerRoute{sessionRef("ent 1", "s/1")},
         "/home/scene-container/session%3Aent%25201%3As%252F1"},
        {EntityRoute{"team/a b"}, "/home/entities/team%2Fa%20b"},
        {CollectionListRoute{"e1"}, "/home/entities/e1/collections"},
        {TagManagementRoute{"e1"}, "/home/entities/e1/tags"},
        {OpponentRoute{"e1", "o 2"}, "/home/entities/e1/opponents/o%202"},
        {SettingsRoute{}, "/settings"},
        {SettingsAppearanceRoute{}, "/settings/appearance"},
        {SettingsNotificationsRoute{}, "/settings/notifications"},
        {SettingsDataRoute{}, "/settings/data"},
        {SettingsFeaturesRoute{}, "/settings/features"},
        {SettingsAboutRoute{}, "/settings/about"},
        {EntityManagementRoute{}, "/settings/entities"},
        {LegalDocumentsRoute{}, "/settings/legal"},
        {LegalDocumentRoute{"cookies"}, "/settings/legal/cookies"},
        {StorageRoute{}, "/storage"},
        {RecorderSetupRoute{}, "/recorder-setup"},
        {ShareLandingRoute{"scene", "/share/scene?token=abc"}, "/share/scene?token=abc"},
        {RosterClaimRoute{"tok/en"}, "/claim/tok%2Fen"},
        {MyProfileRoute{}, "/me/profile"},
        {MyHighlightsRoute{}, "/me/highlights"},
        {MyHighlightsRoute{"sc 1"}, "/me/highlights?scene=sc%201"},
    };
    // Collects the variant index of each route tried. A route with two rows, such as the
    // highlights page with and without a scene, counts once.
    std::set<std::size_t> covered;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        covered.insert(c.route.index());
        EXPECT_EQ(routeLocation(c.route), c.location);
        const auto match = matchRouteLocation(c.location);
        // Stops the test here on failure, because the next check reads the match's value.
        ASSERT_TRUE(match.ok());
        EXPECT_EQ(match->route, c.route);
    }
    // Fails as soon as the variant gains an alternative that has no row in the table, so a new
    // route needs a row here.
    EXPECT_EQ(covered.size(), std::variant_size_v<AppRoute>);
}

TEST(AppRoute, LocationsThatMatchNoRouteAreNotFound)
{
    // Covers a missing leading slash, parents that have no page of their own, empty parameters
    // after a trailing slash, surplus segments and the invalid escape "%zz".
    for (const char *location : {"", "home", "/", "/home/entities", "/home/entities/",
                                 "/home/entities/e1/unknown", "/home/scene-container/", "/claim/",
                                 "/settings/legal/a/b", "/home/entities/%zz", "/unknown"}) {
        SCOPED_TRACE(location);
        const auto match = matchRouteLocation(location);
        ASSERT_FALSE(match.ok());
        EXPECT_EQ(match.failure().kind(), FailureKind::NotFound);
    }
}

TEST(AppRoute, GoBuildsTheParentStackBelowAChildRoute)
{
    const auto match = matchRouteLocation("/home/entities/e%201/collections?x=1");
    ASSERT_TRUE(match.ok());
    // The query is cut off but the escapes stay, whereas the routes in the stack hold the decoded
    // id "e 1". The stack is ordered from the bottom page to the top one.
    EXPECT_EQ(match->matchedLocation, "/home/entities/e%201/collections");
    const std::vector<AppRoute> stack{HomeRoute{}, EntityRoute{"e 1"}, CollectionListRoute{"e 1"}};
    EXPECT_EQ(match->stack, stack);

    const auto legal = matchRouteLocation("/settings/legal/privacy");
    ASSERT_TRUE(legal.ok());
    // The settings page is not part of this stack although the path begins with /settings: parents
    // follow the route table, not the path's segments.
    const std::vector<AppRoute> legalStack{LegalDocumentsRoute{}, LegalDocumentRoute{"privacy"}};
    EXPECT_EQ(legal->stack, legalStack);

    // The settings sub-pages are top-level routes, pushed on top of whatever is open.
    const auto data = matchRouteLocation("/settings/data");
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data->stack, std::vector<AppRoute>{SettingsDataRoute{}});
}

TEST(AppRoute, PresentationAndNavigationFollowTheTable)
{
    EXPECT_EQ(routePresentation(SettingsRoute{}), RoutePresentation::FullScreenDialog);
    EXPECT_EQ(routePresentation(RosterClaimRoute{"t"}), RoutePresentation::FullScreenDialog);
    EXPECT_EQ(routePresentation(StorageRoute{}), RoutePresentation::Sliding);
    EXPECT_EQ(routePresentation(LegalDocumentRoute{"x"}), RoutePresentation::Sliding);
    EXPECT_EQ(routePresentation(EntityRoute{"e"}), RoutePresentation::Default);
    EXPECT_EQ(routeNavigation(SettingsDataRoute{}), RouteNavigation::GoAndPush);
    EXPECT_EQ(routeNavigation(OpponentRoute{}), RouteNavigation::None);
    EXPECT_EQ(routeName(MyHighlightsRoute{}), "MyHighlightsRoute");
}

TEST(AppRoute, PathSegmentsAreDecodedOnce)
{
    // "%2520" becomes "%20" and stays that way. Decoding twice would yield "ent 1" and undo the
    // escaping that belongs to the session reference. The query is not part of the segments.
    const std::vector<std::string> segments{"home", "scene-container", "session:ent%201:s1"};
    EXPECT_EQ(locationPathSegments("/home/scene-container/session%3Aent%25201%3As1?q=1"), segments);
}
