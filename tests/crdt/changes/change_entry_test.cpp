/*
 * Checks how a change entry, an envelope around one CRDT operation, is turned into JSON and read
 * back. Two wire forms are covered, chosen by a flag: the older one lets the operation repeat its
 * stamp, the envelope-only one carries the stamp in the envelope alone and sorts the operation's
 * keys. Writing and reading both insist that the operation's stamp agrees with the envelope's.
 * Expected texts are compared byte for byte, so key order and number padding are part of what is
 * fixed here.
 */
#include "crdt/changes/change_entry.h"

#include "crdt/changes/canonical_operation.h"
#include "crdt/document/crdt_document.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

// Nearly every operation below reuses this stamp, because an entry whose operation carries a
// different one can't be written to the wire.
const Hlc stamp{10, 1, "dev_a"};
const Hlc created{5, 0, "dev_a"};
// The text form of stamp: milliseconds padded to 13 digits, the counter to 6, then the node id.
const char *stampText = "0000000000010:000001:dev_a";

// The initialisers are positional, so their order must follow the members of ChangeEntry. The
// three empty ones at the end are the entity id, parent document id and parent map, which tests
// set afterwards when they need them.
ChangeEntry entry(CrdtOperation operation)
{
    return ChangeEntry{stamp,        created,      "u1",
                       "sc_1",       "scene",      std::move(operation),
                       std::nullopt, std::nullopt, std::nullopt};
}

// A failed conversion is reported here with its reason and gives an empty text, so the caller's
// comparison fails as well and no value is taken from a failed result.
std::string wire(const ChangeEntry &change, bool envelopeOnly)
{
    auto json = change.toWireJson(envelopeOnly);
    EXPECT_TRUE(json.ok()) << json.failure().toString();
    return json.ok() ? json->dump() : "";
}

} // namespace

TEST(ChangeEntry, FieldSetWireFormsByteForByte)
{
    // The same entry is written both ways. The older form keeps the operation's keys in their own
    // order, type first, and includes hlc. The envelope-only form sorts them, field before type,
    // and leaves hlc out. The envelope's keys are sorted in both.
    const auto change = entry(FieldSetOperation{"title", Json("Tor"), stamp});
    EXPECT_EQ(
        wire(change, false),
        R"({"created_at":"0000000000005:000000:dev_a","document_id":"sc_1","document_type":"scene",)"
        R"("hlc":"0000000000010:000001:dev_a","node_id":"dev_a",)"
        R"("operation":{"type":"field_set","field":"title","value":"Tor","hlc":"0000000000010:000001:dev_a"},)"
        R"("owner_id":"u1"})");
    EXPECT_EQ(
        wire(change, true),
        R"({"created_at":"0000000000005:000000:dev_a","document_id":"sc_1","document_type":"scene",)"
        R"("hlc":"0000000000010:000001:dev_a","node_id":"dev_a",)"
        R"("operation":{"field":"title","type":"field_set","value":"Tor"},"owner_id":"u1"})");
}

TEST(ChangeEntry, MapPutCanonicalFormSortsEveryDepthAndKeepsNestedStamps)
{
    // The child carries stamps of its own in its meta, fields and flags. These must survive on the
    // envelope-only wire: only the operation's own stamp is dropped, not the ones nested inside
    // the document.
    CrdtDocument child("sc_1", CrdtMeta{created, stamp, "e1", "u1", "s_1", "scenes"}, "scene");
    // Keys that sort differently in UTF-16 and in UTF-8 bytes: U+FF5E, U+1F600, "b".
    child.fields.set(
        "title",
        LwwRegister{Json::parse(R"({"\uff5e":1,"\ud83d\ude00":[{"z":1,"a":2}],"b":3})"), stamp});
    child.flags.set("deleted", LwwFlag{false, stamp});
    auto change =
        entry(MapPutOperation{"scenes", "sc_1", std::make_shared<const CrdtDocument>(child)});
    // A map put is addressed to the document that holds the map, so the envelope names the parent
    // session s_1, while the operation's key and the child's id stay sc_1.
    change.documentId = "s_1";
    change.documentType = "session";
    change.entityId = "e1";

    // The wire carries the characters themselves, sorted by UTF-16: "b", U+1F600, U+FF5E.
    EXPECT_EQ(
        wire(change, true),
        R"({"created_at":"0000000000005:000000:dev_a","document_id":"s_1","document_type":"session",)"
        R"("entity_id":"e1","hlc":"0000000000010:000001:dev_a","node_id":"dev_a","operation":{)"
        R"("document":{"add_sets":{},"fields":{"title":{"hlc":"0000000000010:000001:dev_a",)"
        R"("value":{"b":3,"😀":[{"a":2,"z":1}],"～":1}}},)"
        R"("flags":{"deleted":{"hlc":"0000000000010:000001:dev_a","value":false}},"id":"sc_1","maps":{},)"
        R"("meta":{"created_at":"0000000000005:000000:dev_a","entity_id":"e1","owner_id":"u1",)"
        R"("parent_document_id":"s_1","parent_map":"scenes","updated_at":"0000000000010:000001:dev_a"},)"
        R"("sets":{},"type":"scene"},"key":"sc_1","map":"scenes","type":"map_put"},"owner_id":"u1"})");
}

TEST(ChangeEntry, OptionalKeysAreWrittenOnlyWhenPresent)
{
    auto change = entry(SetAddOperation{"tags", "t", stamp});
    // Empty optionals must leave their keys out altogether; a null value would still make contains
    // return true.
    auto json = change.toJson();
    EXPECT_FALSE(json.contains("entity_id"));
    EXPECT_FALSE(json.contains("parent_document_id"));
    EXPECT_FALSE(json.contains("parent_map"));
    EXPECT_EQ(json["node_id"], "dev_a");

    change.parentDocumentId = "p";
    change.parentMap = "scenes";
    std::vector<std::string> keys;
    // The JSON is kept in a named variable because items() only refers to it: looping over the
    // items of a temporary would leave the loop with a destroyed object.
    const auto full = change.toJson();
    for (const auto &[key, value] : full.items())
        keys.push_back(key);
    // The ordered JSON type keeps insertion order, so this checks the order of the keys as well as
    // their presence. entity_id was not set and stays out.
    EXPECT_EQ(keys, (std::vector<std::string>{"created_at", "document_id", "document_type", "hlc",
                                              "node_id", "operation", "owner_id",
                                              "parent_document_id", "parent_map"}));
}

TEST(ChangeEntry, AnOperationStampOtherThanTheEntrysCannotBeSent)
{
    // The operation says 11:0 while the envelope says 10:1. The envelope-only form would drop the
    // operation's stamp, so without this refusal the difference would vanish unnoticed.
    const auto change = entry(FieldSetOperation{"title", Json("Tor"), Hlc{11, 0, "dev_a"}});
    const auto json = change.toWireJson(true);
    ASSERT_FALSE(json.ok());
    EXPECT_EQ(json.failure().message(), "The operation HLC does not match the envelope HLC.");
}

TEST(ChangeEntry, ReadingChecksTheOperationStampAgainstTheWire)
{
    struct Case
    {
        const char *name;
        const char *operation;
        bool envelopeOnly;
        const char *failure; // null when it reads
    };
    // On the envelope-only wire the mere presence of a stamp key is refused, even when it equals
    // the envelope's or, like "x", can't be parsed. On the older wire the stamp may be absent or
    // equal, and a differing hlc or tombstone_hlc is refused.
    const Case cases[] = {
        {"envelope-only without stamp", R"({"type":"field_set","field":"f","value":1})", true,
         nullptr},
        {"envelope-only with equal stamp",
         R"({"type":"field_set","field":"f","value":1,"hlc":"0000000000010:000001:dev_a"})", true,
         "Operation HLC is forbidden on the negotiated wire."},
        {"envelope-only with tombstone stamp",
         R"({"type":"map_remove","map":"m","key":"k","tombstone_hlc":"x"})", true,
         "Operation HLC is forbidden on the negotiated wire."},
        {"older with equal stamp",
         R"({"type":"field_set","field":"f","value":1,"hlc":"0000000000010:000001:dev_a"})", false,
         nullptr},
        {"older with other stamp",
         R"({"type":"field_set","field":"f","value":1,"hlc":"0000000000011:000001:dev_a"})", false,
         "The operation HLC does not match the envelope HLC."},
        {"older with other tombstone stamp",
         R"({"type":"map_remove","map":"m","key":"k","tombstone_hlc":"0000000000011:000001:dev_a"})",
         false, "The operation HLC does not match the envelope HLC."},
        {"older without stamp", R"({"type":"field_set","field":"f","value":1})", false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A valid envelope is built first and only its operation is swapped, so the outcome of
        // each case depends on the operation alone.
        auto json = entry(SetAddOperation{"s", "e", stamp}).toJson();
        json["operation"] = Json::parse(c.operation);
        const auto read = ChangeEntry::fromWireJson(json, c.envelopeOnly);
        if (c.failure) {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.failure().message(), c.failure);
        } else {
            ASSERT_TRUE(read.ok()) << read.failure().toString();
            ASSERT_NE(read->operation.hlc(), nullptr);
            EXPECT_EQ(*read->operation.hlc(), stamp); // filled from the envelope
        }
    }
}

TEST(ChangeEntry, ReadingRefusesMalformedEnvelopes)
{
    struct Case
    {
        const char *key;
        Json value;
        const char *failure; // null: any failure; "" for success
    };
    // An empty owner_id is a valid value, but null or a number is not. For the optional entity_id,
    // null reads as absent while a number is refused.
    const Case cases[] = {
        {"owner_id", Json(), "owner_id missing or non-string"},
        {"owner_id", Json(3), "owner_id missing or non-string"},
        {"owner_id", Json(""), ""},
        {"hlc", Json("1:2"), "Invalid HLC string: 1:2"},
        {"created_at", Json(5), nullptr},
        {"document_id", Json(1), nullptr},
        {"entity_id", Json(), ""},
        {"entity_id", Json(1), nullptr},
        {"parent_map", Json(false), nullptr},
        {"operation", Json("x"), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.dump());
        // The entry is written in the same form it is read back in. An operation stamp left in the
        // JSON would be refused on this wire and hide the failure under test.
        auto json = entry(SetAddOperation{"s", "e", stamp}).toWireJson(true).value();
        json[c.key] = c.value;
        const auto read = ChangeEntry::fromWireJson(json, true);
        // The pointer is tested first because building a std::string from a null pointer is
        // undefined.
        if (c.failure && std::string(c.failure).empty()) {
            EXPECT_TRUE(read.ok()) << read.failure().toString();
            continue;
        }
        ASSERT_FALSE(read.ok());
        if (c.failure) {
            EXPECT_EQ(read.failure().message(), c.failure);
        }
    }
    // A key that is gone altogether gives the same message as one that is null.
    auto missing = entry(SetAddOperation{"s", "e", stamp}).toJson();
    missing.erase("owner_id");
    EXPECT_EQ(ChangeEntry::fromWireJson(missing, false).failure().message(),
              "owner_id missing or non-string");
}

TEST(ChangeEntry, EveryKindRoundTripsOnBothWires)
{
    // This child has no entity id and an empty owner, so the round trip also covers a document
    // with absent optional parts.
    CrdtDocument child("sc_1", CrdtMeta{created, stamp, std::nullopt, "", "s_1", "scenes"},
                       "scene");
    child.sets.findOrInsert("tags", [] { return SimpleOrSet{}; }).add("t", stamp);
    // One operation of each kind. The map put and the add-set add are built without a stamp, the
    // others with the envelope's. The field value has its keys out of order to give the sorting of
    // the envelope-only form something to do.
    const CrdtOperation operations[] = {
        FieldSetOperation{"f", Json::parse(R"({"b":[1,2.5,null],"a":"x"})"), stamp},
        FlagSetOperation{"deleted", true, stamp},
        SetAddOperation{"tags", "t", stamp},
        SetRemoveOperation{"tags", "t", stamp},
        MapPutOperation{"scenes", "sc_1", std::make_shared<const CrdtDocument>(child)},
        MapRemoveOperation{"scenes", "sc_1", stamp},
        AddSetAddOperation{"videos", "v", Json::parse(R"({"z":1,"a":2})")},
    };
    for (const bool envelopeOnly : {false, true}) {
        for (const auto &operation : operations) {
            SCOPED_TRACE(std::string{operation.typeName()} +
                         (envelopeOnly ? " envelope-only" : " older"));
            auto change = entry(operation);
            change.entityId = "e";
            const auto first = change.toWireJson(envelopeOnly);
            ASSERT_TRUE(first.ok());
            // Going through text and a fresh parse reads the entry as a receiver would, with
            // nothing shared with the original object.
            const auto read = ChangeEntry::fromWireJson(Json::parse(first->dump()), envelopeOnly);
            ASSERT_TRUE(read.ok()) << read.failure().toString();
            // Comparing the second text with the first shows that reading loses nothing and that
            // the written form is stable: writing it again doesn't reorder keys or change numbers.
            EXPECT_EQ(read->toWireJson(envelopeOnly)->dump(), first->dump());
        }
    }
}

TEST(CanonicalOperation, RefusesHostileNestingInsteadOfOverflowingTheStack)
{
    // The value is 100000 arrays inside one another. The nlohmann parser keeps its own stack and
    // gets through this, but code that calls itself once per level could run out of stack, so the
    // depth has to be refused before such a walk.
    std::string deep = R"({"type":"field_set","field":"f","value":)";
    for (int i = 0; i < 100000; ++i)
        deep += '[';
    for (int i = 0; i < 100000; ++i)
        deep += ']';
    deep += '}';
    auto operation = Json::parse(deep);
    EXPECT_FALSE(CanonicalOperation::normalize(operation, stampText).ok());
    auto change = entry(SetAddOperation{"s", "e", stamp}).toJson();
    change["operation"] = std::move(operation); // a copy would recurse as deep as the value
    // The same value must also be refused when it arrives inside an otherwise valid envelope,
    // where the reader is the first to meet it.
    EXPECT_FALSE(ChangeEntry::fromWireJson(change, true).ok());
}
