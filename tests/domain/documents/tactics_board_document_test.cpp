/*
 * Checks how a tactics board is written to a CRDT document, deleted and read back. A write
 * compares the board with the stored document, gives fresh stamps to what differs and returns
 * nothing if all is equal, which spares other replicas pointless changes. That rests on sameValue,
 * which the last test checks directly, since equal content may be stored with other number kinds
 * or key orders. Stored documents come from DocumentBuilder, so their stamps can be compared with
 * those the clock adds.
 */
#include "domain/documents/tactics/tactics_board_document.h"

#include "tests/domain/crdt/document_builder.h"
#include "tests/domain/documents/schema_clock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zavro;
using namespace zavro::test;
using Json = nlohmann::ordered_json;

namespace {

// Sets neither a background nor a scene, so these two have to appear in a written document as null
// registers.
TacticsBoard board()
{
    TacticsBoard b;
    b.id = "b1";
    b.sessionId = "s1";
    b.title = "Tafel";
    b.figures = {{"f1", TacticsFigureKind::Home, 0.5, 0.25, std::nullopt, "GK", std::nullopt}};
    b.sortIndex = 2;
    return b;
}

// Returns the keys in the order in which the document iterates them, so a comparison with a list
// checks that order as well.
std::vector<std::string> keysOf(const CrdtDocument &document)
{
    std::vector<std::string> keys;
    for (const auto &[key, value] : document.fields)
        keys.push_back(key);
    return keys;
}

} // namespace

TEST(TacticsBoardDocument, ANewBoardWritesEveryRegisterAndTheFlagAndReadsBack)
{
    auto clock = schemaClock();
    // The result has two layers: whether the write was possible at all, and whether there is
    // anything to store. Both are asserted before the double dereference below.
    const auto written = TacticsBoardDocument::write(std::nullopt, board(), clock);
    ASSERT_TRUE(written.ok());
    ASSERT_TRUE(*written);
    const CrdtDocument &document = **written;
    EXPECT_EQ(document.type, "tactics_board");
    EXPECT_EQ(keysOf(document), (std::vector<std::string>{"title", "backgroundRef", "sceneId",
                                                          "sortIndex", "layout"}));
    // A missing value is written as an explicit null rather than left out, so the register exists
    // and carries a stamp.
    EXPECT_TRUE(document.fields.find("backgroundRef")->value.get().is_null());
    EXPECT_TRUE(document.fields.find("sceneId")->value.get().is_null());
    EXPECT_FALSE(document.flags.find("deleted")->value);
    // A board has no owner or entity to hand over, so a new document starts without them; over a
    // stored one they are kept.
    EXPECT_EQ(document.meta.ownerId, "");
    EXPECT_EQ(document.meta.entityId, std::nullopt);
    EXPECT_EQ(document.meta.parentDocumentId, "s1");
    EXPECT_EQ(document.meta.parentMap, "tacticsBoards");
    // Creation and update come after the registers and the flag.
    EXPECT_GT(document.meta.createdAt.compareTo(document.flags.find("deleted")->hlc), 0);
    EXPECT_GT(document.meta.updatedAt.compareTo(document.meta.createdAt), 0);
    EXPECT_EQ(TacticsBoardDocument::read(document).value(), board());
}

TEST(TacticsBoardDocument, OverAStoredBoardOnlyWhatDiffersGetsAFreshStamp)
{
    auto clock = schemaClock();
    // Equal to board() in content but not in form: the index is the real 2.0 instead of 2, and the
    // figure has its keys in another order. The write must still find nothing to do.
    const CrdtDocument stored = DocumentBuilder("b1", "tactics_board")
                                    .parent("s1")
                                    .entity("team-1")
                                    .field("title", "Tafel")
                                    .field("backgroundRef", nullptr)
                                    .field("sceneId", nullptr)
                                    .field("sortIndex", 2.0)
                                    .field("layout", Json::parse(R"([{"kind":"home","id":"f1",
                                        "x":0.5,"y":0.25,"label":"GK"}])"))
                                    .flag("deleted", false);
    EXPECT_EQ(TacticsBoardDocument::write(stored, board(), clock).value(), std::nullopt);

    auto renamed = board();
    renamed.title = "Pressing";
    const auto written = TacticsBoardDocument::write(stored, renamed, clock).value();
    ASSERT_TRUE(written);
    for (const auto &[key, reg] : written->fields) {
        SCOPED_TRACE(key);
        // Reads as: the stamp is unchanged exactly if the key is not the title.
        EXPECT_EQ(reg.hlc == stored.fields.find(key)->hlc, key != "title");
    }
    EXPECT_EQ(written->meta.createdAt, stored.meta.createdAt);
    // This owner comes from the stored document, as the board itself names none.
    EXPECT_EQ(written->meta.ownerId, "user-1");
    EXPECT_EQ(written->flags.find("deleted")->hlc, stored.flags.find("deleted")->hlc);

    // A board deleted elsewhere comes back with the flag written false.
    CrdtDocument deleted = stored;
    deleted.flags.set("deleted", LwwFlag{true, DocumentBuilder::stamp(2)});
    // The board equals the stored one in every register, so the flag alone makes this write
    // necessary, and the title keeps its old stamp.
    const auto revived = TacticsBoardDocument::write(deleted, board(), clock).value();
    ASSERT_TRUE(revived);
    EXPECT_FALSE(revived->flags.find("deleted")->value);
    EXPECT_EQ(revived->fields.find("title")->hlc, stored.fields.find("title")->hlc);

    // A document with the same id but another type is not overwritten; the write fails with a
    // conflict instead.
    const auto session =
        TacticsBoardDocument::write(DocumentBuilder("b1", "session"), board(), clock);
    ASSERT_FALSE(session.ok());
    EXPECT_EQ(session.failure().kind(), FailureKind::Conflict);
}

TEST(TacticsBoardDocument, ATombstoneKeepsEverythingButTheFlagAndTheUpdateTime)
{
    auto clock = schemaClock();
    const CrdtDocument stored =
        DocumentBuilder("b1", "tactics_board").parent("s1").entity("team-1").field("title", "T");
    // The flag and the update time share one stamp, and the creation time, the parent and the
    // entity are carried over.
    const auto tombstone = TacticsBoardDocument::tombstone(stored, clock);
    ASSERT_TRUE(tombstone);
    EXPECT_TRUE(tombstone->flags.find("deleted")->value);
    EXPECT_EQ(tombstone->meta.updatedAt, tombstone->flags.find("deleted")->hlc);
    EXPECT_EQ(tombstone->meta.parentDocumentId, "s1");
    EXPECT_EQ(tombstone->meta.entityId, "team-1");
    EXPECT_EQ(tombstone->meta.createdAt, stored.meta.createdAt);
    // Without a stored board there is nothing to delete: a missing document and one of another
    // type both give no tombstone.
    EXPECT_EQ(TacticsBoardDocument::tombstone(std::nullopt, clock), std::nullopt);
    EXPECT_EQ(TacticsBoardDocument::tombstone(DocumentBuilder("b1", "scene").build(), clock),
              std::nullopt);
}

TEST(TacticsBoardDocument, SameValueComparesNumbersByValueAndMapsInAnyKeyOrder)
{
    struct Case
    {
        const char *a;
        const char *b;
        bool same;
    };
    // Numbers are equal by value, also inside lists and maps, so [1,2] matches [1.0,2]. Kinds are
    // not mixed beyond that: the text "1" is not the number 1, and null is not the empty text. A
    // list or map with an extra entry differs, and key order is ignored at depth too.
    const Case cases[] = {
        {"1", "1.0", true},
        {"[1,2]", "[1.0,2]", true},
        {"[1,2]", "[1,2,3]", false},
        {R"({"x":1,"y":2})", R"({"y":2.0,"x":1})", true},
        {R"({"x":1})", R"({"x":1,"y":2})", false},
        {R"([{"id":"f","x":0.5}])", R"([{"x":0.5,"id":"f"}])", true},
        {R"("1")", "1", false},
        {"null", "null", true},
        {"null", R"("")", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(TacticsBoardDocument::sameValue(Json::parse(c.a), Json::parse(c.b)), c.same);
    }
}
