/*
 * Feeds hand-made wire changes to the validator and checks its verdict: accepted or not, the
 * reason, and whether a retry makes sense. The helpers start from one valid change and alter a
 * part of it, so a refusal can be traced to that part. The first test runs a table of such changes
 * at a fixed clock; the second moves the clock to cover stamps from the future. The clock is an
 * argument, so no result depends on the machine's time.
 */
#include "crdt/wire/wire_change_validator.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

// Equal to the milliseconds in wireStamp, so the valid change is neither ahead nor behind and rows
// can state their offset directly. Change both together.
constexpr std::int64_t now = 1'700'000'000'000;
const std::string wireStamp = "1700000000000:000003:dev_a";

// Must stay acceptable with flag 1, as the other helpers build on it: the operation has no hlc,
// node_id repeats the node in the stamp, and created_at has the full 13 digits.
Json validChange()
{
    return Json{{"created_at", "1699999999000:000000:dev_a"},
                {"document_id", "sc_1"},
                {"document_type", "scene"},
                {"hlc", wireStamp},
                {"node_id", "dev_a"},
                {"operation", {{"field", "title"}, {"type", "field_set"}, {"value", "Tor"}}},
                {"owner_id", "u1"}};
}

// Sets the stamp's node and node_id together, because a difference between them is itself a reason
// to refuse, node_id_mismatch. The milliseconds are not padded, so they need 13 digits; with 12
// the result would be invalid_hlc.
Json withStamp(std::int64_t millis, const std::string &node = "dev_a")
{
    auto change = validChange();
    change["hlc"] = std::to_string(millis) + ":000000:" + node;
    change["node_id"] = node;
    return change;
}

// Key and id are separate arguments so that a row can make them differ, which is refused. The
// embedded document has only id and type, which is enough for the validator to accept it.
Json mapPut(const std::string &map, const std::string &key, const std::string &id,
            const std::string &type)
{
    auto change = validChange();
    change["document_type"] = "session";
    change["operation"] = {{"document", {{"id", id}, {"type", type}}},
                           {"key", key},
                           {"map", map},
                           {"type", "map_put"}};
    return change;
}

Json withOperation(const char *operation)
{
    auto change = validChange();
    change["operation"] = Json::parse(operation);
    return change;
}

// The valid change with one envelope member replaced, or removed when `value` is discarded.
Json withMember(const char *key, Json value)
{
    auto change = validChange();
    // Null can't be the sign for removal, because null members are cases of their own: a null
    // owner_id gives invalid_change and a null node_id gives node_id_mismatch.
    if (value.is_discarded())
        change.erase(key);
    else
        change[key] = std::move(value);
    return change;
}

// The valid field_set with one more operation member.
Json withOperationMember(const char *key, Json value)
{
    auto change = validChange();
    change["operation"][key] = std::move(value);
    return change;
}

} // namespace

TEST(WireChangeValidator, NamesTheFirstReasonToRefuse)
{
    struct Case
    {
        const char *name;
        Json change;
        // With 0 the operation may repeat the envelope's hlc but not differ from it; with 1 or 2
        // an hlc in the operation is refused, even an equal one.
        std::int64_t envelopeOnly;
        std::optional<std::string> reason; // nullopt: accepted
    };
    const Json removed = Json::value_t::discarded;
    // One character over the limit of 128; substr(1) in the table gives the longest node id that
    // is accepted.
    const std::string longNode(129, 'a');
    // The reason depends on the member as well as the fault: a number as hlc gives invalid_hlc,
    // while a null owner_id gives invalid_change. The stamp 60000 ahead is 1700000060000, the last
    // one accepted; the next test takes the millisecond after it. For map_put the target map
    // decides which types fit: scenes takes a scene but no session, while videos takes a video.
    const Case cases[] = {
        {"valid field_set", validChange(), 1, std::nullopt},
        {"missing key", withMember("owner_id", removed), 1, "invalid_change"},
        {"not an object", Json::array(), 1, "invalid_change"},
        {"hlc with 12 digits", withMember("hlc", "170000000000:000003:dev_a"), 1, "invalid_hlc"},
        {"hlc with a colon in the node", withMember("hlc", wireStamp + ":x"), 1, "invalid_hlc"},
        {"hlc not text", withMember("hlc", 5), 1, "invalid_hlc"},
        {"node_id null", withMember("node_id", nullptr), 1, "node_id_mismatch"},
        {"node_id other", withMember("node_id", "dev_b"), 1, "node_id_mismatch"},
        {"node_id starting with _", withStamp(now, "_dev"), 1, "invalid_node_id"},
        {"node_id of 129 characters", withStamp(now, longNode), 1, "invalid_node_id"},
        {"node_id of 128 characters", withStamp(now, longNode.substr(1)), 1, std::nullopt},
        {"node_id with a line break", withStamp(now, "dev\n"), 1, "invalid_node_id"},
        {"node_id not ASCII", withStamp(now, "d\xC3\xA9v"), 1, "invalid_node_id"},
        {"exactly 60000 ahead", withStamp(now + 60000), 1, std::nullopt},
        {"created_at with 12 digits", withMember("created_at", "169999999900:000000:dev_a"), 1,
         "invalid_created_at"},
        {"owner_id null", withMember("owner_id", nullptr), 1, "invalid_change"},
        {"owner_id empty", withMember("owner_id", ""), 1, std::nullopt},
        {"document_id empty", withMember("document_id", ""), 1, "invalid_change"},
        {"document_type team", withMember("document_type", "team"), 1, "invalid_change"},
        {"operation not an object", withMember("operation", "x"), 1, "invalid_change"},
        {"operation hlc on envelope-only", withOperationMember("hlc", wireStamp), 1,
         "operation_hlc_forbidden"},
        {"operation hlc with wire flag 2", withOperationMember("hlc", wireStamp), 2,
         "operation_hlc_forbidden"},
        {"operation equal hlc on older wire", withOperationMember("hlc", wireStamp), 0,
         std::nullopt},
        {"operation other hlc on older wire",
         withOperationMember("hlc", "1700000000000:000004:dev_a"), 0, "operation_hlc_mismatch"},
        {"operation tombstone hlc on envelope-only",
         withOperationMember("tombstone_hlc", wireStamp), 1, "operation_hlc_forbidden"},
        {"operation other tombstone hlc on older wire", withOperationMember("tombstone_hlc", "x"),
         0, "operation_hlc_mismatch"},
        {"type move", withOperation(R"({"type":"move"})"), 1, "unknown_operation"},
        {"type not text", withOperation(R"({"type":1})"), 1, "unknown_operation"},
        {"field_set without value", withOperation(R"({"type":"field_set","field":"f"})"), 1,
         "invalid_operation"},
        {"field_set with null value",
         withOperation(R"({"type":"field_set","field":"f","value":null})"), 1, std::nullopt},
        {"field_set with empty field",
         withOperation(R"({"type":"field_set","field":"","value":1})"), 1, "invalid_operation"},
        {"flag_set with text true",
         withOperation(R"({"type":"flag_set","flag":"d","value":"true"})"), 1, "invalid_operation"},
        {"flag_set", withOperation(R"({"type":"flag_set","flag":"d","value":false})"), 1,
         std::nullopt},
        {"set_add", withOperation(R"({"type":"set_add","set":"s","element":"e"})"), 1,
         std::nullopt},
        {"set_remove with empty element",
         withOperation(R"({"type":"set_remove","set":"s","element":""})"), 1, "invalid_operation"},
        {"map_remove", withOperation(R"({"type":"map_remove","map":"m","key":"k"})"), 1,
         std::nullopt},
        {"map_remove without key", withOperation(R"({"type":"map_remove","map":"m"})"), 1,
         "invalid_operation"},
        {"add_set_add with null element",
         withOperation(R"({"type":"add_set_add","set":"s","id":"i","element":null})"), 1,
         std::nullopt},
        {"add_set_add without element",
         withOperation(R"({"type":"add_set_add","set":"s","id":"i"})"), 1, "invalid_operation"},
        {"map_put scene into scenes", mapPut("scenes", "sc_2", "sc_2", "scene"), 1, std::nullopt},
        {"map_put session into scenes", mapPut("scenes", "sc_2", "sc_2", "session"), 1,
         "invalid_operation"},
        {"map_put session_action into sessionActions",
         mapPut("sessionActions", "a", "a", "session_action"), 1, std::nullopt},
        {"map_put scene into sessionActions", mapPut("sessionActions", "a", "a", "scene"), 1,
         "invalid_operation"},
        {"map_put video into tacticsBoards", mapPut("tacticsBoards", "t", "t", "video"), 1,
         "invalid_operation"},
        {"map_put any type into another map", mapPut("videos", "v", "v", "video"), 1, std::nullopt},
        {"map_put id other than key", mapPut("scenes", "sc_2", "sc_3", "scene"), 1,
         "invalid_operation"},
        {"map_put unknown type", mapPut("videos", "v", "v", "team"), 1, "invalid_operation"},
        {"map_put document not object",
         withOperation(R"({"type":"map_put","map":"m","key":"k","document":"d"})"), 1,
         "invalid_operation"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = WireChangeValidator::validate(c.change, now, c.envelopeOnly);
        if (!c.reason) {
            EXPECT_EQ(result, WireValidationResult::accept());
        } else {
            // The refusals in this table are final, hence false; comparing whole results also
            // catches a wrong retry flag.
            EXPECT_EQ(result, WireValidationResult::refuse(*c.reason, false));
        }
    }
}

// The last check passes the largest 64-bit clock, where now + 60000 would overflow a signed
// integer.
TEST(WireChangeValidator, OnlyAFutureStampIsRetryableAndItWinsOverLaterFaults)
{
    // One millisecond past the allowance: 1700000060001 against a limit of 1700000060000. At now +
    // 1 the limit moves to the same value, the stamp passes, and the faults set below decide the
    // result.
    auto future = withStamp(now + 60001);
    future["owner_id"] = 3;
    future["operation"] = "broken";
    EXPECT_EQ(WireChangeValidator::validate(future, now, 1),
              WireValidationResult::refuse("future_hlc", true));
    // The same change becomes acceptable (up to its other faults) once the clock catches up.
    EXPECT_EQ(WireChangeValidator::validate(future, now + 1, 1).reason, "invalid_change");
    // A receiver clock at the end of 64 bits does not overflow the check.
    EXPECT_TRUE(WireChangeValidator::validate(validChange(), INT64_MAX, 1).accepted);
}
