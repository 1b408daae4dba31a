/*
 * Checks that scenes, sessions and session actions survive the way from a plain value through the
 * writer into a CRDT document and back through the reader. Stamps come from one clock per test or
 * case, so later edits carry later stamps than earlier ones. Separate tables put one malformed
 * field at a time into a built document and state whether the strict reader refuses it or uses a
 * fallback. The setters return changed documents, which lets the tests chain edits and compare
 * with the earlier state.
 */
#include "core/time/iso_time.h"
#include "domain/documents/action/session_action_document.h"
#include "domain/documents/document_values.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/session/session_document.h"

#include "tests/domain/crdt/document_builder.h"
#include "tests/domain/documents/schema_clock.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

const ZavroLogger &testLog()
{
    // Built on the first call and then shared, so the reference handed out stays valid between
    // tests.
    static const ZavroLogger log("SessionDocumentsTest");
    return log;
}

std::chrono::system_clock::time_point documentsAt(const char *text)
{
    // Meant for well-formed literals: the parse result is unwrapped without a check of its own.
    return parseIsoTime(text).value().time;
}

} // namespace

TEST(SceneDocument, WhatTheWritersWriteTheReaderReadsBack)
{
    struct Case
    {
        const char *what;
        std::optional<std::string> title;
        std::vector<std::string> tags;
        std::chrono::milliseconds duration;
    };
    // No title and an empty title are different values and have to stay so: the first case reads
    // back as nullopt, the last as "". The durations run from zero to one hour, 3'600'000 ms.
    const Case cases[] = {
        {"untitled without tags", std::nullopt, {}, 0ms},
        {"titled with tags", "Counter", {"tag_a", "tag_b"}, 8000ms},
        {"a long clip", "", {"tag_a"}, 3'600'000ms},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts its own clock, so no stamp depends on the cases before it.
        auto clock = schemaClock();
        NewScene scene{"scene_1",  "user_1", "session_1", documentsAt("2024-03-01T10:00:00Z"),
                       c.duration, c.title,  c.tags};
        const auto document = SceneDocument::create(scene, clock);
        EXPECT_EQ(document.meta.parentMap, std::optional<std::string>{SceneKeys::parentMap});
        const auto read = SceneDocument::read(document);
        // The lines below reach into the result, so a failed read has to end the test here.
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read->title, c.title);
        EXPECT_EQ(read->tagIds, c.tags);
        EXPECT_EQ(read->duration, c.duration);
        // The reader has to return the same instant that went in as startTime, although the
        // document stores it as a text.
        EXPECT_EQ(read->timestamp, scene.startTime);
        EXPECT_EQ(read->visibility, SceneVisibility::Public);
        EXPECT_FALSE(read->deleted);
        EXPECT_FALSE(read->favorite);
    }

    auto clock = schemaClock();
    const auto created = SceneDocument::create(
        NewScene{
            "scene_1", "u", "s", documentsAt("2024-03-01T10:00:00Z"), 1000ms, "A", {"t1", "t2"}},
        clock);
    // Each call in the chain works on the result of the one before, and its stamp is drawn after
    // that call has finished, so the stamps rise from left to right. withTagChanges gets the clock
    // itself instead of a single stamp.
    const auto edited = SceneDocument::fromDocument(created)
                            .setTitle("B", clock.next())
                            .setFavorite(true, clock.next())
                            .setTimestamp("2024-03-01T11:00:00.000Z", clock.next())
                            .withTagChanges({"t3"}, {"t1"}, clock)
                            .markDeleted(clock.next())
                            .document();
    // A deleted scene is still readable; the deletion shows up as a value of the result, not as a
    // failure.
    const auto read = SceneDocument::read(edited).value();
    EXPECT_EQ(read.title, "B");
    EXPECT_TRUE(read.favorite);
    EXPECT_TRUE(read.deleted);
    EXPECT_EQ(read.timestamp, documentsAt("2024-03-01T11:00:00Z"));
    // Added tags come first in the call, removed ones second: {t1, t2} plus t3 minus t1 leaves
    // {t2, t3}.
    EXPECT_EQ(read.tagIds, (std::vector<std::string>{"t2", "t3"}));
}

TEST(SceneDocument, MalformedStoredValuesFailTheReadOrFallBack)
{
    struct Case
    {
        const char *key;
        Json value;
        bool readable;
    };
    // The kind of a value matters as much as its content: a timestamp given as a number is refused
    // like an unparsable text, and a duration must be an integer, so neither 1.5 nor "8000"
    // passes. Visibility is the lenient field, where an unknown text or null reads as Public.
    const Case cases[] = {
        {"timestamp", "yesterday", false},
        {"timestamp", 1709287200000, false},
        {"title", 3, false},
        {"durationMs", 1.5, false},
        {"durationMs", "8000", false},
        {"visibility", "everyone", true},
        {"visibility", nullptr, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string{c.key} + " " + c.value.dump());
        const CrdtDocument document = DocumentBuilder("scene_1", "scene").field(c.key, c.value);
        const auto read = SceneDocument::read(document);
        // Stops here on a mismatch, before the result is looked into.
        ASSERT_EQ(read.ok(), c.readable);
        if (read.ok()) {
            EXPECT_EQ(read->visibility, SceneVisibility::Public);
        }
        // The reader for scenes inside a container has to reach the same verdict as the plain one
        // for every row.
        EXPECT_EQ(SceneDocument::readContainerScene(document, "s", std::nullopt).ok(), c.readable);
    }
    // The loose duration of the editors reads a decimal text the strict reader refuses.
    const auto texted = SceneDocument::fromDocument(
        DocumentBuilder("scene_1", "scene").field("durationMs", "8000"));
    EXPECT_EQ(texted.durationMs(), 8000);
}

TEST(SessionDocument, WhatTheWritersWriteTheReaderReadsBack)
{
    auto clock = schemaClock();
    NewSession session;
    session.id = "session_1";
    session.ownerId = "user_1";
    session.entityId = "team_1";
    session.title = "Cup final";
    session.sessionType = "training";
    session.scheduledStart = documentsAt("2024-03-01T18:00:00Z");
    // Differs from the 90 minutes that the reader falls back to for a game, so a stored value that
    // got lost would not pass for a default of that size.
    session.expectedDurationMinutes = 95;
    // The blanks around the name are there to be trimmed: it comes back as "Rovers". The empty
    // sport mode below comes back as no mode at all.
    session.opponentName = "  Rovers ";
    session.sportModeId = "";
    const auto document = SessionDocument::create(session, clock);
    const auto read = SessionDocument::read(document, testLog());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->title, "Cup final");
    EXPECT_EQ(read->sessionType, SessionType::Training);
    // The entity of the new session is read back as the home entity.
    EXPECT_EQ(read->homeEntityId, std::optional<std::string>{"team_1"});
    EXPECT_EQ(read->scheduledStart, session.scheduledStart);
    EXPECT_EQ(read->expectedDurationMinutes, 95);
    EXPECT_FALSE(read->isArchived);
    EXPECT_EQ(SessionDocument::opponentNameOf(document), std::optional<std::string>{"Rovers"});
    EXPECT_EQ(SessionDocument::sportModeIdOf(document), std::nullopt);
    // The writer has to store the start in a form that the migration check leaves alone.
    EXPECT_FALSE(SessionDocument::scheduledStartNeedsUtcMigration(document));

    struct Switch
    {
        // Pairs a switch with the name of the flag it is stored under and with the value it reads
        // as while nobody has set it.
        SessionSwitch which;
        const char *flag;
        bool unset;
    };
    // Three switches are off until set, but playerAudioEnabled is on. Each is therefore flipped to
    // the opposite of its own unset value; setting all of them to true would change nothing
    // visible for the audio one.
    for (const auto &s : {Switch{SessionSwitch::Deleted, "deleted", false},
                          Switch{SessionSwitch::UploadExcluded, "uploadExcluded", false},
                          Switch{SessionSwitch::PlayerAudioEnabled, "playerAudioEnabled", true},
                          Switch{SessionSwitch::PlayerAccess, "playerAccess", false}}) {
        SCOPED_TRACE(s.flag);
        EXPECT_EQ(SessionDocument::switchOf(document, s.which), s.unset);
        // Kept in a variable because the same stamp is expected twice below, on the flag and as
        // the update time of the document.
        const Hlc stamp = clock.next();
        const auto switched = SessionDocument::withSwitch(document, s.which, !s.unset, stamp);
        EXPECT_EQ(SessionDocument::switchOf(switched, s.which), !s.unset);
        // find returns null for an absent flag, so this must hold before the next line follows the
        // pointer.
        ASSERT_NE(switched.flags.find(s.flag), nullptr);
        EXPECT_EQ(switched.flags.find(s.flag)->hlc, stamp);
        EXPECT_EQ(switched.meta.updatedAt, stamp);
    }
    // The scene carries a deleted flag too, yet its id must not turn up: documents of another type
    // are passed over.
    EXPECT_EQ(
        SessionDocument::deletedIdsOf(
            {SessionDocument::withSwitch(document, SessionSwitch::Deleted, true, clock.next()),
             DocumentBuilder("scene_1", "scene").flag("deleted", true)}),
        (std::set<std::string>{"session_1"}));
}

TEST(SessionDocument, MalformedStoredValuesFailTheReadOrFallBack)
{
    struct Case
    {
        const char *key;
        Json value;
        bool readable;
        std::int64_t expectedMinutes;
    };
    // Without a stored duration the sport's default applies: 90 minutes for a game.
    const Case cases[] = {
        {"title", Json::array(), false, 0},
        {"homeEntityId", 7, false, 0},
        {"sessionType", true, false, 0},
        {"expectedDurationMinutes", "ninety", true, 90},
        {"expectedDurationMinutes", 60.5, true, 90},
        {"expectedDurationMinutes", 45, true, 45},
        {"scheduledStart", "soon", true, 90},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string{c.key} + " " + c.value.dump());
        // The document holds the one field under test and nothing else, which also shows that a
        // session without a title or type is readable.
        const auto read = SessionDocument::read(
            DocumentBuilder("session_1", "session").field(c.key, c.value), testLog());
        ASSERT_EQ(read.ok(), c.readable);
        if (read.ok()) {
            EXPECT_EQ(read->expectedDurationMinutes, c.expectedMinutes);
        }
    }
}

TEST(SessionActionDocument, WhatTheWritersWriteTheReaderReadsBackAndBadValuesFail)
{
    auto clock = schemaClock();
    // The first stamp is drawn before create runs; further ones come from the callable, which
    // holds the clock by reference and so must not outlive it.
    const auto created = SessionActionDocument::create(
        clock.next(), "substitution", "sa_1", JsonValue(Json{{"player", "7"}}),
        [&clock] { return clock.next(); }, "user_1", "session_1", "2024-03-01T10:05:00.000Z");
    const auto read = SessionActionDocument::read(created.document());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->eventType, "substitution");
    EXPECT_EQ(read->startTime, documentsAt("2024-03-01T10:05:00Z"));
    // No version is passed to create, so the 1 comes from the document code itself.
    EXPECT_EQ(read->schemaVersion, 1);
    EXPECT_EQ(read->metadata.at("player").get(), "7");
    EXPECT_EQ(created.document().meta.parentMap,
              std::optional<std::string>{SessionActionKeys::parentMap});

    // New metadata replaces the old map instead of being merged into it: "player" is gone and one
    // entry is left. The later edit does not lift the deletion either.
    const auto annulled =
        created.markDeleted(clock.next())
            .setMetadata(JsonValue(Json{{"operator_note", "wrong"}}), clock.next());
    EXPECT_TRUE(isDocumentDeleted(annulled.document()));
    EXPECT_EQ(SessionActionDocument::read(annulled.document())->metadata.size(), 1u);

    struct Case
    {
        const char *key;
        Json value;
        bool readable;
    };
    // Metadata that is no map is tolerated, and a null periodRef counts as absent. The other rows
    // fail: a real as version, a number as event type, an unparsable time and a boolean as
    // managedBy.
    const Case cases[] = {
        {"schemaVersion", 1.5, false}, {"eventType", 3, false},    {"timestamp", "later", false},
        {"metadata", "x", true},       {"managedBy", true, false}, {"periodRef", nullptr, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string{c.key} + " " + c.value.dump());
        EXPECT_EQ(SessionActionDocument::read(
                      DocumentBuilder("sa_1", "session_action").field(c.key, c.value))
                      .ok(),
                  c.readable);
    }
    // A text in managedBy is enough to mark the action as managed by its source; none of its other
    // fields are set here.
    EXPECT_TRUE(SessionActionDocument::fromDocument(
                    DocumentBuilder("sa_1", "session_action").field("managedBy", "league"))
                    .isSourceManaged());
}
