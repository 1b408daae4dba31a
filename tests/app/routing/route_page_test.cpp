/*
 * Checks how a location becomes a page choice: matchRouteLocation parses it into a route, and
 * sceneContainerPage turns that route's reference into a page with its source kind. Legal document
 * slugs are looked up separately, without a route.
 */
#include "app/routing/route_page.h"

#include <gtest/gtest.h>

using namespace zavro;

TEST(RoutePage, SceneContainerReferencesChooseTheirPageAndSource)
{
    struct Case
    {
        const char *location;
        SceneContainerPageChoice expected;
    };
    // The first row is decoded twice: "session%3Ae%25201%3As1" becomes "session:e%201:s1", is
    // split at the colons, and then "e%201" becomes "e 1". Splitting after the second decoding
    // would let an encoded colon inside an id break the reference. An unknown kind or an empty
    // last id gives an invalid page that carries the reference decoded once.
    const Case cases[] = {
        {"/home/scene-container/session%3Ae%25201%3As1", SessionContainerPage{"e 1", "s1"}},
        {"/home/scene-container/session%3Aentity_inbox_local%3As1",
         ScenesContainerPage{SessionContainerRef{"entity_inbox_local", "s1"},
                             SceneContainerSourceKind::ImportedSession}},
        {"/home/scene-container/inbox",
         ScenesContainerPage{InboxScenesContainerRef{}, SceneContainerSourceKind::Inbox}},
        {"/home/scene-container/opponent%3Ae1%3Ao1",
         ScenesContainerPage{OpponentContainerRef{"e1", "o1"}, SceneContainerSourceKind::Opponent}},
        {"/home/scene-container/my_scenes%3Ae1",
         ScenesContainerPage{MyScenesContainerRef{"e1"}, SceneContainerSourceKind::MyScenes}},
        {"/home/scene-container/collection%3Ae1%3Ac1",
         ScenesContainerPage{CollectionContainerRef{"e1", "c1"},
                             SceneContainerSourceKind::Collection}},
        {"/home/scene-container/reel%3Ae1%3Ax", InvalidContainerPage{"reel:e1:x"}},
        {"/home/scene-container/session%3Ae1%3A", InvalidContainerPage{"session:e1:"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        const auto match = matchRouteLocation(c.location);
        ASSERT_TRUE(match.ok());
        const auto *route = std::get_if<SceneContainerRoute>(&match->route);
        // An invalid reference still matches as a scene container route; it is told apart later,
        // by sceneContainerPage.
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(sceneContainerPage(*route), c.expected);
    }
}

TEST(RoutePage, LegalDocumentSlugsAreKnownOrUnknown)
{
    EXPECT_EQ(legalDocumentTypeFromSlug("cookies"), LegalDocumentType::Cookies);
    EXPECT_EQ(legalDocumentTypeFromSlug("imprint"), LegalDocumentType::Imprint);
    // Slugs are compared with their case, so a capital letter makes a known one unknown.
    EXPECT_EQ(legalDocumentTypeFromSlug("Cookies"), std::nullopt);
    EXPECT_EQ(legalDocumentTypeFromSlug("eula"), std::nullopt);
}
