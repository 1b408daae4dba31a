/*
 * Pins down how the four field types settle concurrent writes and what their JSON readers accept.
 * Stamps decide in all of them, and the types differ in what a tie does: a register and an
 * add-only entry keep what they have, a flag becomes true, and a set element stays out. Stamps
 * come from one helper with a fixed node, so millis and then counter order them.
 */
#include "crdt/fields/add_only_set.h"
#include "crdt/fields/lww_flag.h"
#include "crdt/fields/lww_register.h"
#include "crdt/fields/simple_or_set.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {
Hlc fieldsHlc(std::int64_t millis, std::int64_t counter = 0)
{
    return Hlc{millis, counter, "n"};
}
} // namespace

TEST(LwwRegister, OtherWinsOnlyWithANewerStamp)
{
    // At 5:0 the tie keeps "mine"; 5:1 is newer by its counter and wins; 4:9 loses, because millis
    // are compared before the counter.
    const LwwRegister own{Json("mine"), fieldsHlc(5)};
    EXPECT_EQ(LwwRegister::merge(own, LwwRegister{Json("theirs"), fieldsHlc(5)}).value.get(),
              "mine");
    EXPECT_EQ(LwwRegister::merge(own, LwwRegister{Json("theirs"), fieldsHlc(5, 1)}).value.get(),
              "theirs");
    EXPECT_EQ(LwwRegister::merge(own, LwwRegister{Json("theirs"), fieldsHlc(4, 9)}).value.get(),
              "mine");
}

TEST(LwwRegister, JsonKeepsNullAndRequiresAStamp)
{
    const LwwRegister null{JsonValue{}, fieldsHlc(1)};
    // Null is written out as a value, and reading treats an absent value as the same null. The
    // stamp has no such default: without one, or with one that does not parse, the register is
    // refused.
    EXPECT_EQ(null.toJson().dump(), R"({"value":null,"hlc":"0000000000001:000000:n"})");
    const auto read = LwwRegister::fromJson(Json::parse(R"({"hlc":"0000000000001:000000:n"})"));
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read->value.isNull());
    EXPECT_FALSE(LwwRegister::fromJson(Json::parse(R"({"value":1})")).ok());
    EXPECT_FALSE(LwwRegister::fromJson(Json::parse(R"({"value":1,"hlc":"bad"})")).ok());
}

TEST(LwwFlag, NewerWinsAndTrueWinsATie)
{
    struct Case
    {
        LwwFlag own;
        LwwFlag other;
        LwwFlag expected;
    };
    // The first two rows swap the sides of a tie and expect the same result, so replicas merging
    // in either order agree. The third shows that true is favoured in ties alone: false at 5:1
    // beats true at 5:0.
    const Case cases[] = {
        {{false, fieldsHlc(5)}, {true, fieldsHlc(5)}, {true, fieldsHlc(5)}},
        {{true, fieldsHlc(5)}, {false, fieldsHlc(5)}, {true, fieldsHlc(5)}},
        {{true, fieldsHlc(5)}, {false, fieldsHlc(5, 1)}, {false, fieldsHlc(5, 1)}},
        {{false, fieldsHlc(6)}, {true, fieldsHlc(5)}, {false, fieldsHlc(6)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.own.hlc.toString() + " vs " + c.other.hlc.toString());
        EXPECT_EQ(LwwFlag::merge(c.own, c.other), c.expected);
    }
}

TEST(LwwFlag, ReadingRequiresABooleanValue)
{
    EXPECT_TRUE(LwwFlag::fromJson(Json::parse(R"({"value":true,"hlc":"1:0:n"})")).ok());
    // Nothing is converted: the text "true" and the number 1 are refused, not read as true.
    EXPECT_FALSE(LwwFlag::fromJson(Json::parse(R"({"value":"true","hlc":"1:0:n"})")).ok());
    EXPECT_FALSE(LwwFlag::fromJson(Json::parse(R"({"value":1,"hlc":"1:0:n"})")).ok());
}

TEST(SimpleOrSet, MembershipFollowsTheLatestAddAndRemove)
{
    SimpleOrSet set;
    // An element is in the set while its newest add is strictly newer than its newest remove: 1
    // against 2 is out, 3 against 2 is in again.
    set.add("e", fieldsHlc(1));
    set.remove("e", fieldsHlc(2));
    EXPECT_FALSE(set.contains("e"));
    set.add("e", fieldsHlc(3));
    EXPECT_TRUE(set.contains("e"));
    set.add("f", fieldsHlc(4));
    set.remove("f", fieldsHlc(4)); // equal stamps leave it out
    EXPECT_EQ(set.elements(), std::vector<std::string>{"e"});

    SimpleOrSet early;
    early.remove("g", fieldsHlc(5)); // a remove before any add is kept
    // The add at 5 ties with the remove and the add at 4 is older still, so g stays out until the
    // add at 6.
    early.add("g", fieldsHlc(5));
    early.add("g", fieldsHlc(4));
    EXPECT_FALSE(early.contains("g"));
    early.add("g", fieldsHlc(6));
    EXPECT_TRUE(early.contains("g"));
}

TEST(SimpleOrSet, MergeKeepsTheNewerStampsOfBothReplicas)
{
    SimpleOrSet own;
    own.add("e", fieldsHlc(1));
    own.add("x", fieldsHlc(1));
    SimpleOrSet other;
    other.add("e", fieldsHlc(3));
    other.remove("x", fieldsHlc(2));
    // Adds and removes merge separately, each element keeping its newest stamp. So e has its add
    // at 3, while x pairs the add at 1 from one side with the remove at 2 from the other and drops
    // out.
    const auto merged = SimpleOrSet::merge(own, other);
    EXPECT_EQ(*merged.adds().find("e"), fieldsHlc(3));
    EXPECT_EQ(*merged.removes().find("x"), fieldsHlc(2));
    EXPECT_EQ(merged.elements(), std::vector<std::string>{"e"});
    EXPECT_EQ(SimpleOrSet::merge(other, own), merged); // equality ignores insertion order
}

TEST(SimpleOrSet, ReadsMissingMapsAsEmptyAndRefusesBadStamps)
{
    const auto read = SimpleOrSet::fromJson(Json::parse(R"({"adds":{"a":"1:0:n"}})"));
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read->removes().empty());
    // Writing puts back the empty "removes" and pads the stamp, so 1:0:n comes out as
    // 0000000000001:000000:n.
    EXPECT_EQ(read->toJson().dump(), R"({"adds":{"a":"0000000000001:000000:n"},"removes":{}})");
    EXPECT_FALSE(SimpleOrSet::fromJson(Json::parse(R"({"adds":{"a":5}})")).ok());
    EXPECT_FALSE(SimpleOrSet::fromJson(Json::parse(R"({"adds":[]})")).ok());
}

TEST(AddOnlySet, AnIdIsReplacedOnlyByANewerStamp)
{
    AddOnlySet set;
    set.add("x", Json("A"), fieldsHlc(5));
    // An equal stamp does not replace the element, even though its content differs; A stays until
    // the add at 6.
    set.add("x", Json("B"), fieldsHlc(5));
    EXPECT_EQ(set.entries().find("x")->element.get(), "A");
    set.add("x", Json("B"), fieldsHlc(6));
    EXPECT_EQ(set.entries().find("x")->element.get(), "B");

    AddOnlySet other;
    other.add("x", Json("C"), fieldsHlc(6));
    other.add("y", Json("D"), fieldsHlc(1));
    // Both sides hold x at 6, and the first argument's B stays; y exists on one side and is
    // carried over.
    const auto merged = AddOnlySet::merge(set, other);
    EXPECT_EQ(merged.entries().find("x")->element.get(), "B");
    EXPECT_EQ(
        merged.toJson().dump(),
        R"({"x":{"value":"B","hlc":"0000000000006:000000:n"},"y":{"value":"D","hlc":"0000000000001:000000:n"}})");
}

TEST(AddOnlySet, ReadingRefusesNullElements)
{
    EXPECT_TRUE(AddOnlySet::fromJson(Json::parse(R"({"x":{"value":{"k":1},"hlc":"1:0:n"}})")).ok());
    EXPECT_FALSE(AddOnlySet::fromJson(Json::parse(R"({"x":{"value":null,"hlc":"1:0:n"}})")).ok());
    // A missing value counts as null here and is refused, unlike in a register.
    EXPECT_FALSE(AddOnlySet::fromJson(Json::parse(R"({"x":{"hlc":"1:0:n"}})")).ok());
    EXPECT_FALSE(AddOnlySet::fromJson(Json::parse(R"({"x":"v"})")).ok());
}
