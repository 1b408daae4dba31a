/*
 * Applies single changes to documents and checks which stamps win, what happens to the metadata
 * and when a change is refused. A change has a stamp of its own, which goes into updatedAt; field,
 * flag, set and map-remove operations carry a second one for the value they touch, while map puts
 * and add-set adds go by the stamp of the change. applyCrdtOperation leaves its input alone and
 * returns a new document, whereas applyCrdtOperationInPlace alters the one it is given.
 */
#include "crdt/operations/apply_crdt_operation.h"

#include "crdt/changes/change_entry.h"
#include "crdt/document/crdt_document.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

Hlc applyHlc(std::int64_t millis, std::int64_t counter = 0)
{
    return Hlc{millis, counter, "n"};
}

CrdtDocument applyScene(const std::string &id = "sc_1", const std::string &type = "scene")
{
    return CrdtDocument(
        id, CrdtMeta{applyHlc(10), applyHlc(10), std::nullopt, "", std::nullopt, std::nullopt},
        type);
}

ChangeEntry change(CrdtOperation operation, Hlc hlc, std::string documentId = "sc_1",
                   std::string type = "scene")
{
    // The defaults name the same id and type as applyScene, so the identity check passes unless a
    // test overrides one. The creation stamp 10 equals the scene's, and the empty owner and absent
    // optional values leave its metadata alone.
    return ChangeEntry{std::move(hlc),        applyHlc(10),    "",
                       std::move(documentId), std::move(type), std::move(operation),
                       std::nullopt,          std::nullopt,    std::nullopt};
}

CrdtDocument applied(const CrdtDocument &document, const ChangeEntry &entry)
{
    auto result = applyCrdtOperation(document, entry);
    // gtest evaluates the streamed part when the check fails, so failure() is not called on a
    // successful result.
    EXPECT_TRUE(result.ok()) << result.failure().toString();
    return std::move(result).value();
}

} // namespace

TEST(ApplyCrdtOperation, AnOlderFieldSetChangesNeitherTheFieldNorUpdatedAt)
{
    auto doc = applied(applyScene(),
                       change(FieldSetOperation{"title", Json("new"), applyHlc(20)}, applyHlc(20)));
    const auto older =
        applied(doc, change(FieldSetOperation{"title", Json("old"), applyHlc(15)}, applyHlc(15)));
    EXPECT_EQ(older.fields.find("title")->value.get(), "new");
    // updatedAt moves forward only: it went from 10 to 20 with the first change, and the one at 15
    // neither lowers it nor touches the title.
    EXPECT_EQ(older.meta.updatedAt, applyHlc(20));
}

TEST(ApplyCrdtOperation, FlagSetAtAnEqualStampLetsTrueWin)
{
    // Set directly, not through a change, so the same tie can be tried from both sides: true
    // arriving over false, then false arriving over true.
    auto doc = applyScene();
    doc.flags.set("deleted", LwwFlag{false, applyHlc(20)});
    EXPECT_TRUE(applied(doc, change(FlagSetOperation{"deleted", true, applyHlc(20)}, applyHlc(20)))
                    .flags.find("deleted")
                    ->value);
    doc.flags.set("deleted", LwwFlag{true, applyHlc(20)});
    EXPECT_TRUE(applied(doc, change(FlagSetOperation{"deleted", false, applyHlc(20)}, applyHlc(20)))
                    .flags.find("deleted")
                    ->value);
}

TEST(ApplyCrdtOperation, ARemoveBeforeTheAddHidesAnAddThatIsNotNewer)
{
    auto doc =
        applied(applyScene(), change(SetRemoveOperation{"tags", "t", applyHlc(20)}, applyHlc(20)));
    // The remove creates the set although nothing was ever added. Its stamp has to be stored, or
    // the add at 20 that arrives next would wrongly show the element.
    EXPECT_TRUE(doc.sets.contains("tags"));
    doc = applied(doc, change(SetAddOperation{"tags", "t", applyHlc(20)}, applyHlc(20)));
    EXPECT_TRUE(doc.sets.find("tags")->elements().empty());
    doc = applied(doc, change(SetAddOperation{"tags", "t", applyHlc(21)}, applyHlc(21)));
    EXPECT_EQ(doc.sets.find("tags")->elements(), std::vector<std::string>{"t"});
}

TEST(ApplyCrdtOperation, MapPutRevivesOnlyANewerRemove)
{
    auto session = applyScene("s", "session");
    const auto child = std::make_shared<const CrdtDocument>(applyScene("sc_1"));
    // Removes a child the map has never held; the stamp 20 is kept for puts that arrive later.
    const auto removed = applied(session, change(MapRemoveOperation{"scenes", "sc_1", applyHlc(20)},
                                                 applyHlc(20), "s", "session"));

    // The put has no stamp of its own, so the change's 20 is compared with the remove's 20, and
    // the tie leaves the child hidden. At 21 it becomes active.
    const auto samePut = applied(
        removed, change(MapPutOperation{"scenes", "sc_1", child}, applyHlc(20), "s", "session"));
    EXPECT_TRUE(samePut.maps.find("scenes")->active().empty());
    const auto newerPut = applied(
        removed, change(MapPutOperation{"scenes", "sc_1", child}, applyHlc(21), "s", "session"));
    EXPECT_EQ(newerPut.maps.find("scenes")->active().size(), 1u);
}

TEST(ApplyCrdtOperation, AddSetAddReplacesOnlyWithANewerChangeStamp)
{
    auto doc =
        applied(applyScene(), change(AddSetAddOperation{"videos", "v1", Json("a")}, applyHlc(20)));
    doc = applied(doc, change(AddSetAddOperation{"videos", "v1", Json("b")}, applyHlc(20)));
    EXPECT_EQ(doc.addSets.find("videos")->entries().find("v1")->element.get(), "a");
    doc = applied(doc, change(AddSetAddOperation{"videos", "v1", Json("b")}, applyHlc(21)));
    EXPECT_EQ(doc.addSets.find("videos")->entries().find("v1")->element.get(), "b");
}

TEST(ApplyCrdtOperation, ApplyingTwiceEqualsApplyingOnceAndLeavesTheInputAlone)
{
    const std::vector<ChangeEntry> changes = {
        change(FieldSetOperation{"title", Json("t"), applyHlc(20)}, applyHlc(20)),
        change(FlagSetOperation{"deleted", true, applyHlc(21)}, applyHlc(21)),
        change(SetAddOperation{"tags", "a", applyHlc(22)}, applyHlc(22)),
        change(SetRemoveOperation{"tags", "a", applyHlc(23)}, applyHlc(23)),
        change(MapPutOperation{"children", "k",
                               std::make_shared<const CrdtDocument>(applyScene("k", "video"))},
               applyHlc(24)),
        change(MapRemoveOperation{"children", "k", applyHlc(25)}, applyHlc(25)),
        change(AddSetAddOperation{"videos", "v", Json(1)}, applyHlc(26)),
    };
    auto doc = applyScene();
    doc.maps.set("children", AddRemoveMap{});
    // The map starts with k at 11, so the put at 24 meets an existing child of the same id and
    // type and the remove at 25 has something to hide.
    ASSERT_TRUE(doc.maps.find("children")->put("k", applyScene("k", "video"), applyHlc(11)).ok());
    for (const auto &entry : changes) {
        SCOPED_TRACE(std::string{entry.operation.typeName()});
        // Written with tombstones, so a change to the stamp of a removed entry shows up as a
        // difference too.
        const auto before = doc.toJson(true);
        const auto once = applied(doc, entry);
        EXPECT_EQ(doc.toJson(true), before);
        // Each change is applied again to its own result, as happens when one is delivered twice.
        // doc then moves on, so later changes meet the state left by earlier ones.
        EXPECT_EQ(applied(once, entry).toJson(true), once.toJson(true));
        doc = once;
    }
}

TEST(ApplyCrdtOperation, MetadataKeepsPresentValuesAndFillsAbsentOnes)
{
    auto doc = applyScene();
    doc.meta.entityId = "e1";
    auto entry = change(FieldSetOperation{"title", Json("t"), applyHlc(30)}, applyHlc(30));
    // Earlier than the document's 10, and the merged metadata takes it: createdAt moves back to 5
    // while updatedAt moves on to 30.
    entry.createdAt = applyHlc(5);
    entry.entityId = "e0";
    entry.ownerId = "u1";
    entry.parentDocumentId = "p1";
    entry.parentMap = "scenes";
    // e1 was present and stays over e0. The owner was an empty text, which counts as absent, so u1
    // fills it, as p1 and "scenes" fill the missing parent. The parentheses keep the macro from
    // splitting the braces at their commas.
    EXPECT_EQ(applied(doc, entry).meta,
              (CrdtMeta{applyHlc(5), applyHlc(30), "e1", "u1", "p1", "scenes"}));
}

TEST(ApplyCrdtOperation, RefusesAChangeOfAnotherDocumentAndAChildOfAnotherIdentity)
{
    // Same id but another type is refused, and so is the same type under another id in the next
    // check: identity is both together.
    const auto other =
        applyCrdtOperation(applyScene(), change(FieldSetOperation{"f", Json(1), applyHlc(20)},
                                                applyHlc(20), "sc_1", "video"));
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.failure().message(),
              "Cannot apply a CRDT change to a different document identity.");
    EXPECT_FALSE(
        applyCrdtOperation(applyScene(), change(FieldSetOperation{"f", Json(1), applyHlc(20)},
                                                applyHlc(20), "sc_2"))
            .ok());

    auto session = applyScene("s", "session");
    ASSERT_TRUE(
        applyCrdtOperationInPlace(
            session, change(MapPutOperation{"scenes", "k",
                                            std::make_shared<const CrdtDocument>(applyScene("k"))},
                            applyHlc(20), "s", "session"))
            .ok());
    const auto before = session.toJson(true);
    // The put is newer than the child it meets, yet the type differs, so the stamp does not
    // decide. In-place application must find this out before it writes anything; otherwise the
    // session would be left with updatedAt at 21 and no new child.
    const auto clash = applyCrdtOperationInPlace(
        session,
        change(MapPutOperation{"scenes", "k",
                               std::make_shared<const CrdtDocument>(applyScene("k", "video"))},
               applyHlc(21), "s", "session"));
    ASSERT_FALSE(clash.ok());
    EXPECT_EQ(clash.failure().message(), "Cannot merge CRDT documents with different identities.");
    EXPECT_EQ(session.toJson(true), before); // updatedAt untouched as well
}
