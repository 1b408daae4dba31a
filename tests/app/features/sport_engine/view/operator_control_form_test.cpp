/*
 * Checks how a control's JSON becomes an OperatorControlForm, with malformed parts falling back to
 * defaults instead of failing, and how field keys become readable labels.
 */
#include "app/features/sport_engine/model/operator_control_form.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

TEST(OperatorControlForm, ReadsTheFieldsLenientlyInTheirOrder)
{
    const auto form = OperatorControlForm::of(Json::parse(R"({
        "id": 7, "kind": ["odd"],
        "input_schema": {
            "required": ["minute", 3, "ghost"],
            "properties": {
                "zone": {"x-input": "select", "enum": ["left", null, 9, true]},
                "minute": {"x-input": "int"},
                "note": {"x-input": "TextArea"},
                "shooter": {"x-input": "athlete-picker", "title": {"de": "Schütze"}},
                "raw": 12
            }}})"));
    // The id is a number and the kind a list. Neither is taken as text, so both get their
    // defaults.
    EXPECT_EQ(form.controlId, "unknown");
    EXPECT_EQ(form.kind, "emit_action");
    // The number 3 is dropped, but ghost stays although no such property exists.
    EXPECT_EQ(form.required, (std::vector<std::string>{"minute", "ghost"}));
    ASSERT_EQ(form.fields.size(), 5u);
    EXPECT_EQ(form.fields[0].entry, OperatorFieldEntry::Select);
    // Null is left out, while 9 and true become text.
    EXPECT_EQ(form.fields[0].choices, (std::vector<std::string>{"left", "9", "true"}));
    EXPECT_EQ(form.fields[1].entry, OperatorFieldEntry::Int);
    EXPECT_TRUE(form.fields[1].required);
    EXPECT_EQ(form.fields[2].entry, OperatorFieldEntry::Text) << "kinds compare exactly";
    EXPECT_EQ(form.fields[3].entry, OperatorFieldEntry::Athlete);
    EXPECT_TRUE(form.fields[3].title.has_value());
    EXPECT_EQ(form.fields[4].entry, OperatorFieldEntry::Text) << "a schema that is no object";
}

TEST(OperatorControlForm, MakesKeysReadable)
{
    // Inner separators shrink to one space and outer ones go, so __a--b_ gives A b. A key of
    // separators alone comes back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"shot_zone", "Shot zone"},
        {"__a--b_", "A b"},
        {"xPosition", "XPosition"},
        {"_-_", "_-_"},
        {"", ""},
    };
    for (const auto &[key, text] : cases)
        EXPECT_EQ(humanizeFieldKey(key), text) << key;
}

} // namespace
