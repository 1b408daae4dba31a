/*
 * Checks the JSON form of CRDT operations in both directions. fromJson must accept each listed
 * kind and refuse texts with a missing or mistyped member, while toJsonText must equal the dumped
 * toJson tree to the byte. Ordered JSON is used throughout, so a change in key order fails a
 * comparison instead of being sorted away.
 */
#include "crdt/operations/crdt_operation.h"

#include "core/json/bounded_json.h"
#include "crdt/document/crdt_document.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

TEST(CrdtOperation, EveryKindRoundTripsWithItsKeyOrder)
{
    // Each text must be exactly what the writers emit, with their key order and zero-padded
    // stamps, since the result is compared with the input itself. map_put and add_set_add have no
    // hlc member of their own.
    const char *texts[] = {
        R"({"type":"field_set","field":"title","value":null,"hlc":"0000000000001:000000:n"})",
        R"({"type":"flag_set","flag":"deleted","value":true,"hlc":"0000000000001:000000:n"})",
        R"({"type":"set_add","set":"tags","element":"t1","hlc":"0000000000001:000000:n"})",
        R"({"type":"set_remove","set":"tags","element":"t1","hlc":"0000000000001:000000:n"})",
        R"({"type":"map_put","map":"scenes","key":"sc_1","document":{"add_sets":{},"fields":{},"flags":{},)"
        R"("id":"sc_1","maps":{},"meta":{"created_at":"0000000000001:000000:n","updated_at":"0000000000001:000000:n",)"
        R"("entity_id":null,"owner_id":""},"sets":{},"type":"scene"}})",
        R"({"type":"map_remove","map":"scenes","key":"sc_1","hlc":"0000000000001:000000:n"})",
        R"({"type":"add_set_add","set":"videos","id":"v1","element":{"url":"x"}})",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const auto operation = CrdtOperation::fromJson(Json::parse(text));
        ASSERT_TRUE(operation.ok()) << operation.failure().toString();
        EXPECT_EQ(operation->toJson().dump(), text);
        EXPECT_EQ(operation->toJsonText(), text);
    }
}

TEST(CrdtOperation, ItsTextIsTheDumpOfItsJsonByteForByte)
{
    // Texts that need escapes, other UTF-8 and invalid bytes, in names, values and node ids.
    const std::string awkward[] = {"", "quote \" and \\ backslash", "tab\tcontrol \x01 delete \x7f",
                                   "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac", "invalid \xff\xc3 bytes"};
    for (const auto &text : awkward) {
        SCOPED_TRACE(text);
        const Hlc stamp{42, 7, text};
        auto child = std::make_shared<CrdtDocument>(
            text, CrdtMeta{stamp, stamp, text, text, std::nullopt, std::nullopt}, "scene");
        // Includes a map_put whose document pointer is null; both writers must handle it and
        // produce the same text.
        const CrdtOperation operations[] = {
            FieldSetOperation{text, JsonValue(Json(text)), stamp},
            FieldSetOperation{text, JsonValue(Json::parse(R"({"b":[1.5,-2,null],"a":"x"})")),
                              stamp},
            FieldSetOperation{text, JsonValue{}, stamp},
            FlagSetOperation{text, false, stamp},
            SetAddOperation{text, text, stamp},
            SetRemoveOperation{text, text, stamp},
            MapPutOperation{text, text, child},
            MapPutOperation{text, text, nullptr},
            MapRemoveOperation{text, text, stamp},
            AddSetAddOperation{text, text, JsonValue(Json(7))},
        };
        // Plain dump() throws on invalid UTF-8 by default, which the last awkward text contains,
        // so the reference text comes from BoundedJson::dump.
        for (const auto &operation : operations)
            EXPECT_EQ(operation.toJsonText(), BoundedJson::dump(operation.toJson()))
                << operation.typeName();
    }
}

TEST(CrdtOperation, DecodingRefusesWrongMembers)
{
    struct Case
    {
        const char *text;
        const char *message; // null: any decoding failure
    };
    // The short stamp 1:0:n is not what fails here: FieldSetWithoutValueReadsNull decodes the same
    // one. Rows that carry it are refused for another member, such as the text "true" for a flag,
    // which is not converted to a boolean.
    const Case cases[] = {
        {R"({"type":"move"})", "Unknown operation type: move"},
        {R"({"type":3})", nullptr},
        {R"({"field":"x"})", nullptr},
        {R"({"type":"flag_set","flag":"d","value":"true","hlc":"1:0:n"})", nullptr},
        {R"({"type":"field_set","field":7,"value":1,"hlc":"1:0:n"})", nullptr},
        {R"({"type":"field_set","field":"f","value":1})", nullptr},
        {R"({"type":"set_add","set":"s","element":1,"hlc":"1:0:n"})", nullptr},
        {R"({"type":"add_set_add","set":"s","id":"i","element":null})", nullptr},
        {R"({"type":"add_set_add","set":"s","id":"i"})", nullptr},
        {R"({"type":"map_put","map":"m","key":"k","document":[]})", nullptr},
        {R"({"type":"map_remove","map":"m","hlc":"1:0:n"})", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto operation = CrdtOperation::fromJson(Json::parse(c.text));
        ASSERT_FALSE(operation.ok());
        if (c.message) {
            EXPECT_EQ(operation.failure().message(), c.message);
        }
    }
}

// A missing value decodes like an explicit null. The wire validator is stricter and refuses a
// field_set that has no value member.
TEST(CrdtOperation, FieldSetWithoutValueReadsNull)
{
    const auto operation =
        CrdtOperation::fromJson(Json::parse(R"({"type":"field_set","field":"f","hlc":"1:0:n"})"));
    ASSERT_TRUE(operation.ok());
    EXPECT_TRUE(operation->as<FieldSetOperation>()->value.isNull());
}
