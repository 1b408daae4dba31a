/*
 * Checks the CRDT document: how two copies merge, how child maps treat puts and removes, and how a
 * document is written to JSON and read back. Fields follow the newer stamp, metas merge by rules
 * that don't depend on the order of the copies, and child documents merge recursively as long as
 * id and type agree. A removed map entry stays behind as a tombstone, which shows up in JSON only
 * on request. The direct text writer must match the dump of the JSON tree exactly.
 */
#include "crdt/document/crdt_document.h"

#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

// All stamps share the node id "n", so equal numbers make truly equal stamps and the tie rules
// come into play.
Hlc h(std::int64_t millis, std::int64_t counter = 0)
{
    return Hlc{millis, counter, "n"};
}

// The meta starts with equal times, an empty owner and no entity or parent, so a test sees only
// the differences it adds itself.
CrdtDocument scene(const std::string &id = "sc_1", const std::string &type = "scene")
{
    return CrdtDocument(id, CrdtMeta{h(1), h(1), std::nullopt, "", std::nullopt, std::nullopt},
                        type);
}

} // namespace

TEST(CrdtDocument, MergeTakesTheNewerFieldAndOwnOnATie)
{
    auto own = scene();
    own.fields.set("title", LwwRegister{Json("own"), h(2)});
    auto newer = scene();
    newer.fields.set("title", LwwRegister{Json("other"), h(3)});
    auto tie = scene();
    tie.fields.set("title", LwwRegister{Json("other"), h(2)});

    EXPECT_EQ(CrdtDocument::merge(own, newer)->fields.find("title")->value.get(), "other");
    // With equal stamps the first argument's value stays, so the order of the arguments matters
    // here.
    EXPECT_EQ(CrdtDocument::merge(own, tie)->fields.find("title")->value.get(), "own");
}

TEST(CrdtDocument, MergeCarriesPartsKnownToOnlyOneSide)
{
    auto own = scene();
    own.fields.set("a", LwwRegister{Json(1), h(2)});
    auto other = scene();
    other.flags.set("deleted", LwwFlag{true, h(4)});
    other.fields.set("b", LwwRegister{Json(2), h(3)});
    // The result holds parts from both sides although neither copy had all of them. A part missing
    // on one side is not taken as a deletion.
    const auto merged = CrdtDocument::merge(own, other);
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(*merged->flags.find("deleted"), (LwwFlag{true, h(4)}));
    // Own's keys first, then those only other has.
    EXPECT_EQ(
        merged->toJson()["fields"].dump(),
        R"({"a":{"value":1,"hlc":"0000000000002:000000:n"},"b":{"value":2,"hlc":"0000000000003:000000:n"}})");
}

TEST(CrdtDocument, MergeOfMetasIsDeterministic)
{
    auto own = scene();
    // The merged meta takes the earlier creation time, 3 out of 5 and 3, and the later update
    // time, 7 out of 5 and 7. A value present on one side beats an absent one, and where both have
    // one the smaller text wins, "p1" over "p2".
    own.meta = CrdtMeta{h(5), h(5), std::nullopt, "", "p2", std::nullopt};
    auto other = scene();
    other.meta = CrdtMeta{h(3), h(7), "e2", "u1", "p1", "scenes"};
    const auto merged = CrdtDocument::merge(own, other);
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(merged->meta, (CrdtMeta{h(3), h(7), "e2", "u1", "p1", "scenes"}));
    // Swapping the arguments must give the same meta, otherwise two devices merging the same
    // copies would end up with different ones.
    EXPECT_EQ(CrdtDocument::merge(other, own)->meta, merged->meta);

    EXPECT_EQ(CrdtDocument::pickDeterministicNullable("e2", "e1"), "e1");
    EXPECT_EQ(CrdtDocument::pickDeterministicNullable(std::nullopt, std::nullopt), std::nullopt);
    // An owner is never absent, only empty, and the empty text counts as unknown: any real owner
    // beats it, even though it sorts first.
    EXPECT_EQ(CrdtDocument::mergeOwnerId("", "u1"), "u1");
    EXPECT_EQ(CrdtDocument::mergeOwnerId("u2", "u1"), "u1");
    EXPECT_EQ(CrdtDocument::mergeOwnerId("u1", ""), "u1");
}

TEST(CrdtDocument, MergeRefusesDifferentIdentitiesAtAnyDepth)
{
    // The ids are equal here, so the type alone is enough to make the identities differ.
    const auto differentType = CrdtDocument::merge(scene("sc_1", "scene"), scene("sc_1", "video"));
    ASSERT_FALSE(differentType.ok());
    EXPECT_EQ(differentType.failure().message(),
              "Cannot merge CRDT documents with different identities.");
    EXPECT_FALSE(CrdtDocument::merge(scene("sc_1"), scene("sc_2")).ok());

    // The two sessions agree on id and type. The conflict sits one level down, where key "k" holds
    // sc_1 on one side and sc_9 on the other. The newer stamp doesn't settle it: children under
    // one key are merged, not replaced, so the whole merge fails.
    auto own = scene("s", "session");
    auto other = scene("s", "session");
    ASSERT_TRUE(
        own.maps.findOrInsert("scenes", AddRemoveMap::init).put("k", scene("sc_1"), h(2)).ok());
    ASSERT_TRUE(
        other.maps.findOrInsert("scenes", AddRemoveMap::init).put("k", scene("sc_9"), h(3)).ok());
    EXPECT_FALSE(CrdtDocument::merge(own, other).ok());
}

TEST(AddRemoveMap, ARemoveHidesAnOlderPutAndANewerPutRevivesTheMergedChild)
{
    AddRemoveMap removed;
    // Removing a key the map has never seen still records a tombstone. Without it, the older put
    // arriving from the other copy would bring the child back.
    removed.remove("k", h(2));
    AddRemoveMap put;
    auto child = scene();
    child.fields.set("title", LwwRegister{Json("first"), h(1)});
    ASSERT_TRUE(put.put("k", child, h(1)).ok());

    auto merged = AddRemoveMap::merge(put, removed);
    ASSERT_TRUE(merged.ok());
    const auto &entry = *merged->entries().find("k");
    EXPECT_TRUE(entry.deleted.value);
    ASSERT_NE(entry.document, nullptr); // the child is never dropped
    EXPECT_TRUE(merged->active().empty());

    auto later = scene();
    later.fields.set("note", LwwRegister{Json("second"), h(3)});
    // Stamp 3 is newer than the removal at 2, so the entry becomes active again. The put merges
    // into the hidden child, which is why the title from the first put is there beside the new
    // note.
    ASSERT_TRUE(merged.value().put("k", later, h(3)).ok());
    const auto active = merged->active();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_TRUE(active[0].second->fields.contains("title"));
    EXPECT_TRUE(active[0].second->fields.contains("note"));

    // With equal stamps the removal wins over the put before it.
    AddRemoveMap sameStamp;
    ASSERT_TRUE(sameStamp.put("k", scene(), h(5)).ok());
    sameStamp.remove("k", h(5));
    EXPECT_TRUE(sameStamp.active().empty());
}

TEST(AddRemoveMap, APutThatFailsChangesNothing)
{
    AddRemoveMap map;
    ASSERT_TRUE(map.put("k", scene("sc_1"), h(1)).ok());
    const auto before = map.toJson().dump();
    // Stamp 9 is newer than 1, so only the differing type stands in the way. The equal text
    // afterwards shows that the failed put left the old child in place.
    EXPECT_FALSE(map.put("k", scene("sc_1", "video"), h(9)).ok());
    EXPECT_EQ(map.toJson().dump(), before);
}

TEST(CrdtDocument, JsonWritesTombstonesOnlyWhenAskedAndReadsItBack)
{
    auto doc = scene("s", "session");
    doc.meta = CrdtMeta{h(1), h(2), "e1", "u1", "p1", "sessions"};
    // This key was removed without ever being put, so its entry has a tombstone but no child
    // document.
    doc.maps.findOrInsert("scenes", AddRemoveMap::init).remove("gone", h(2));
    doc.sets.findOrInsert("tags", [] { return SimpleOrSet{}; }).add("t1", h(2));

    EXPECT_EQ(
        doc.toJson().dump(),
        R"({"add_sets":{},"fields":{},"flags":{},"id":"s","maps":{"scenes":{}},)"
        R"("meta":{"created_at":"0000000000001:000000:n","updated_at":"0000000000002:000000:n",)"
        R"("entity_id":"e1","owner_id":"u1","parent_document_id":"p1","parent_map":"sessions"},)"
        R"("sets":{"tags":{"adds":{"t1":"0000000000002:000000:n"},"removes":{}}},"type":"session"})");
    // The plain form above writes the map as empty. With tombstones the entry appears with a null
    // value and its deletion stamp, and only this form can carry a removal to another copy.
    const auto withTombstones = doc.toJson(true);
    EXPECT_EQ(withTombstones["maps"]["scenes"].dump(),
              R"({"gone":{"value":null,"deleted":{"value":true,"hlc":"0000000000002:000000:n"}}})");

    const auto read = CrdtDocument::fromJson(withTombstones);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->toJson(true), withTombstones);
}

TEST(CrdtDocument, ItsTextIsTheDumpOfItsJsonByteForByte)
{
    // Texts that need escapes, other UTF-8 and invalid bytes, in names, ids and values alike.
    const std::string awkward[] = {"plain",
                                   "",
                                   "quote \" and \\ backslash",
                                   "tab\tnew line\ncontrol \x01 and delete \x7f",
                                   "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x8e\xa5",
                                   "invalid \xff\xc3 bytes"};
    std::vector<CrdtDocument> documents;
    documents.push_back(scene());
    // Each text serves as id, type, meta value, container name, key and value at once, so an
    // escaping slip in any one of these places shows up.
    for (const auto &text : awkward) {
        auto doc = scene(text, text);
        doc.meta = CrdtMeta{h(1), h(7, 3), text, text, text, text};
        doc.fields.set(text, LwwRegister{Json(text), h(2)});
        doc.fields.set("number", LwwRegister{Json(-12.5), h(3)});
        doc.fields.set("tree",
                       LwwRegister{Json::parse(R"({"b":[1,true,null],"a":{"x":"y"}})"), h(4)});
        doc.fields.set("null", LwwRegister{JsonValue{}, h(5)});
        doc.sets.findOrInsert(text, [] { return SimpleOrSet{}; }).add(text, h(2));
        doc.flags.set(text, LwwFlag{true, h(3)});
        doc.addSets.findOrInsert(text, [] { return AddOnlySet{}; }).add(text, Json(text), h(4));
        // One live and one removed entry make the two tombstone settings give different texts, so
        // both branches of the writer are exercised.
        auto &map = doc.maps.findOrInsert(text, AddRemoveMap::init);
        auto child = scene("child", "scene");
        child.fields.set("title", LwwRegister{Json(text), h(2)});
        EXPECT_TRUE(map.put("kept", child, h(2)).ok());
        map.remove("gone", h(3));
        documents.push_back(std::move(doc));
    }
    // Here only some of the optional meta keys are present, which checks the commas between keys
    // when others are left out.
    auto bare = scene("bare", "session");
    bare.meta = CrdtMeta{h(0), h(0), std::nullopt, "u", std::nullopt, "scenes"};
    documents.push_back(std::move(bare));

    // By default nlohmann's own dump throws on invalid UTF-8, which the last awkward text
    // contains, so the expected text and the failure message both go through BoundedJson::dump.
    for (const auto &doc : documents)
        for (const bool tombstones : {false, true})
            EXPECT_EQ(doc.toJsonText(tombstones), BoundedJson::dump(doc.toJson(tombstones)))
                << "document " << BoundedJson::dump(Json(doc.id)) << ", tombstones " << tombstones;
}

TEST(CrdtDocument, ReadingToleratesMissingContainersAndRefusesMalformedParts)
{
    // A container that is null or missing reads as empty. owner_id has to be there even when it is
    // empty, and stamps need no padding to be read.
    const auto minimal = CrdtDocument::fromJson(Json::parse(
        R"({"id":"s","type":"scene","meta":{"created_at":"1:0:n","updated_at":"1:0:n","owner_id":""},"fields":null})"));
    ASSERT_TRUE(minimal.ok());
    EXPECT_TRUE(minimal->maps.empty());
    EXPECT_TRUE(minimal->addSets.empty());
    EXPECT_EQ(minimal->meta.entityId, std::nullopt);

    // The faults in turn: no meta, a numeric id, a null owner, a numeric entity id, a field with
    // an unreadable stamp, a map entry without its deletion flag, and a child document with no
    // content. The last three show that a bad part deep inside fails the whole document instead of
    // being skipped.
    const char *bad[] = {
        R"({"id":"s","type":"scene"})",
        R"({"id":1,"type":"scene","meta":{"created_at":"1:0:n","updated_at":"1:0:n","owner_id":""}})",
        R"({"id":"s","type":"scene","meta":{"created_at":"1:0:n","updated_at":"1:0:n","owner_id":null}})",
        R"({"id":"s","type":"scene","meta":{"created_at":"1:0:n","updated_at":"1:0:n","owner_id":"","entity_id":3}})",
        R"({"id":"s","type":"scene","meta":{"created_at":"1:0:n","updated_at":"1:0:n","owner_id":""},"fields":{"a":{"hlc":"x"}}})",
        R"({"id":"s","type":"scene","meta":{"created_at":"1:0:n","updated_at":"1:0:n","owner_id":""},"maps":{"m":{"k":{"value":null}}}})",
        R"({"id":"s","type":"scene","meta":{"created_at":"1:0:n","updated_at":"1:0:n","owner_id":""},"maps":{"m":{"k":{"value":{},"deleted":{"value":false,"hlc":"1:0:n"}}}}})",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(CrdtDocument::fromJson(Json::parse(text)).ok());
    }
}
