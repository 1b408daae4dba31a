/*
 * Exercises the text form of a scene container reference, a kind word followed by percent-encoded
 * ids with colons between them. A table of fixed locations covers what parsing accepts and
 * refuses, a second test fixes the exact output of formatting, and a randomised one ties the two
 * together by requiring that a formatted reference parses back to itself. The last test checks
 * that the kind is part of a reference's identity, next to its ids.
 */
#include "domain/models/scene_container/scene_container_ref.h"

#include <gtest/gtest.h>

#include <random>

using namespace zavro;

TEST(SceneContainerRef, ParsesEveryListedLocation)
{
    struct Case
    {
        const char *location;
        std::optional<SceneContainerRef> expected;
    };
    // The text is split at the colons before the ids are decoded, so "a%3Ab" becomes the single id
    // "a:b" and not two parts. A plain "+" stays a plus and is not read as a space. Kinds are
    // case-sensitive and ids must not be empty. Surplus parts are ignored after a session's two
    // ids but refused for my_scenes and inbox.
    const Case cases[] = {
        {"inbox", SceneContainerRef{InboxScenesContainerRef{}}},
        {"inbox:x", std::nullopt},
        {"Inbox", std::nullopt},
        {"", std::nullopt},
        {"my_scenes:e1", SceneContainerRef{MyScenesContainerRef{"e1"}}},
        {"my_scenes", std::nullopt},
        {"my_scenes:e1:x", std::nullopt},
        {"my_scenes:", std::nullopt},
        {"session:e1:s1", SceneContainerRef{SessionContainerRef{"e1", "s1"}}},
        {"session:e1:s1:extra", SceneContainerRef{SessionContainerRef{"e1", "s1"}}},
        {"session:e1", std::nullopt},
        {"session::s1", std::nullopt},
        {"session:e1:", std::nullopt},
        {"team:e1:s1", std::nullopt},
        {"Session:e1:s1", std::nullopt},
        {"collection:a%3Ab:c", SceneContainerRef{CollectionContainerRef{"a:b", "c"}}},
        {"opponent:e1:o%2Bx+y", SceneContainerRef{OpponentContainerRef{"e1", "o+x+y"}}},
        {"opponent:e1:%ZZ", std::nullopt},
        {"opponent:e1:%4", std::nullopt},
        {"opponent:e1:%", std::nullopt},
        {"session:e1:%E2%82", std::nullopt}, // cut UTF-8 sequence
        {"session:e1:%C0%AF", std::nullopt}, // overlong encoding
        {"session:ent%201:s%c3%a4", SceneContainerRef{SessionContainerRef{"ent 1", "s\xC3\xA4"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(SceneContainerRef::tryParse(c.location), c.expected);
        // Both entry points must agree on every case; parse adds a failure whose message quotes
        // the rejected location.
        const auto parsed = SceneContainerRef::parse(c.location);
        EXPECT_EQ(parsed.ok(), c.expected.has_value());
        if (!parsed) {
            EXPECT_NE(parsed.failure().message()->find(c.location), std::string::npos);
        }
    }
}

TEST(SceneContainerRef, FormatsLocationsWithEncodedIds)
{
    // The expected texts are spelled out because a round trip alone would also pass if formatting
    // and parsing shared the same mistake. The space becomes %20, and a percent sign in an id
    // becomes %25 so that it can't be taken for the start of an escape.
    EXPECT_EQ(SceneContainerRef(SessionContainerRef{"ent 1", "session_ab12cd34ef56"}).toLocation(),
              "session:ent%201:session_ab12cd34ef56");
    EXPECT_EQ(SceneContainerRef(CollectionContainerRef{"a:b", "c"}).toLocation(),
              "collection:a%3Ab:c");
    EXPECT_EQ(SceneContainerRef(OpponentContainerRef{"100%", "\xC3\xA4"}).toLocation(),
              "opponent:100%25:%C3%A4");
    // These punctuation marks stay unescaped. None of them is a colon or a percent sign, so they
    // can't disturb the split or the decoding.
    EXPECT_EQ(SceneContainerRef(MyScenesContainerRef{"e-1_.!~*'()"}).toLocation(),
              "my_scenes:e-1_.!~*'()");
    EXPECT_EQ(SceneContainerRef(InboxScenesContainerRef{}).toLocation(), "inbox");
}

TEST(SceneContainerRef, ParsingAFormattedLocationGivesTheSameReference)
{
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(20240301);
    // Ids drawn from ASCII punctuation, separators and multi-byte characters.
    const std::vector<std::string> pieces = {"a",
                                             "Z",
                                             "0",
                                             ":",
                                             "%",
                                             " ",
                                             "+",
                                             "/",
                                             "?",
                                             "#",
                                             "~",
                                             "'",
                                             "\xC3\xA4",
                                             "\xE2\x82\xAC",
                                             "\xF0\x9F\x98\x80",
                                             "%3A",
                                             "-",
                                             "_"};
    const auto randomId = [&] {
        std::string id;
        // At least one piece is drawn because parsing refuses an empty id, which would break the
        // round trip.
        const int length = std::uniform_int_distribution<int>(1, 8)(random);
        for (int i = 0; i < length; ++i)
            id += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        return id;
    };
    for (int round = 0; round < 300; ++round) {
        const std::vector<SceneContainerRef> refs = {SessionContainerRef{randomId(), randomId()},
                                                     CollectionContainerRef{randomId(), randomId()},
                                                     OpponentContainerRef{randomId(), randomId()},
                                                     MyScenesContainerRef{randomId()},
                                                     InboxScenesContainerRef{}};
        for (const auto &ref : refs) {
            // Prints the reference in its undecorated form if the comparison fails, which shows
            // the random ids involved.
            SCOPED_TRACE(ref.toString());
            EXPECT_EQ(SceneContainerRef::tryParse(ref.toLocation()), ref);
        }
    }
}

TEST(SceneContainerRef, EqualityHashAndTextFormKeepKindsApart)
{
    const SceneContainerRef session = SessionContainerRef{"e1", "x"};
    // Same two ids as the session above, so only the kind can make them unequal.
    const SceneContainerRef collection = CollectionContainerRef{"e1", "x"};
    EXPECT_EQ(session, SceneContainerRef(SessionContainerRef{"e1", "x"}));
    EXPECT_EQ(session.hash(), SceneContainerRef(SessionContainerRef{"e1", "x"}).hash());
    EXPECT_NE(session, collection);
    EXPECT_EQ(SceneContainerRef(InboxScenesContainerRef{}),
              SceneContainerRef(InboxScenesContainerRef{}));
    // The inbox reference holds no id of its own but still reports this fixed entity id. A session
    // under the same entity id counts as inbox-scoped, while one under "e1" does not.
    EXPECT_EQ(SceneContainerRef(InboxScenesContainerRef{}).entityId(), "entity_inbox_local");
    EXPECT_TRUE(
        SceneContainerRef(SessionContainerRef{"entity_inbox_local", "s1"}).isInboxScopedSession());
    EXPECT_FALSE(session.isInboxScopedSession());

    EXPECT_EQ(session.toString(), "SessionContainerRef(entityId: e1, sessionId: x)");
    EXPECT_EQ(SceneContainerRef(OpponentContainerRef{"e1", "o1"}).toString(),
              "OpponentContainerRef(entityId: e1, opponentEntityId: o1)");
    EXPECT_EQ(SceneContainerRef(MyScenesContainerRef{"e1"}).toString(),
              "MyScenesContainerRef(entityId: e1)");
    EXPECT_EQ(SceneContainerRef(InboxScenesContainerRef{}).toString(), "InboxScenesContainerRef()");
}
