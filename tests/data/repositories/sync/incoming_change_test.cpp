/*
 * Runs hand-built JSON changes and id strings through the sync helpers and compares the results
 * with literal expectations. The wire version decides whether an operation gets its clock from the
 * envelope, and the underscore fields of the result record which case applied. The other tests pin
 * down which recorder ids are accepted and how a change's clock and document id join into a key.
 */
#include "data/repositories/sync/incoming_change.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zavro;

namespace {

using Json = nlohmann::ordered_json;

const Json received = {{"hlc", "1700000000000:0:peer"},
                       {"document_id", "s1"},
                       {"operation", {{"type", "field_set"}, {"field", "title"}}}};

TEST(IncomingChange, EveryWireVersionIsPreparedTheSameWay)
{
    Json withOwnStamp = received;
    withOwnStamp["operation"]["hlc"] = "1700000000000:0:peer";
    struct Case
    {
        const char *name;
        // Wire 5 leaves the missing operation clock missing, while wire 6 copies the envelope's.
        // Wire 7 finds a clock already there and sets both flags.
        Json change;
        int wire;
        bool envelopeOnly;
        bool operationStamp;
        Json operationHlc;
    };
    const Case cases[] = {
        {"old wire keeps the operation as it came", received, 5, false, false, Json()},
        {"envelope wire lends the operation its clock", received, 6, true, false,
         "1700000000000:0:peer"},
        {"an own stamp is kept and noted", withOwnStamp, 7, true, true, "1700000000000:0:peer"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = normalizeIncomingChange(c.change, c.wire);
        EXPECT_EQ(out["_wire_version"], c.wire);
        EXPECT_EQ(out["_wire_envelope_only_hlc"], c.envelopeOnly);
        EXPECT_EQ(out["_supports_exact_holes"], c.envelopeOnly);
        EXPECT_EQ(out["_wire_operation_hlc_present"], c.operationStamp);
        // A missing clock reads as null here, which is what the wire 5 row expects.
        EXPECT_EQ(out["operation"].value("hlc", Json()), c.operationHlc);
        EXPECT_EQ(out["document_id"], "s1");
    }
    // An operation that is no map is left for the validator to refuse.
    Json broken = received;
    broken["operation"] = "nonsense";
    EXPECT_EQ(normalizeIncomingChange(broken, 6)["operation"], "nonsense");
}

TEST(IncomingChange, OnlyPlainRecorderIdsMayFormPeerIds)
{
    // The length limit lies between 128 and 129 characters. The last row passes its length
    // explicitly, because the string would otherwise end at the NUL.
    const std::pair<std::string, bool> cases[] = {
        {"box_1", true},
        {"A", true},
        {"9-box-_x", true},
        {std::string(128, 'a'), true},
        {std::string(129, 'a'), false},
        {"", false},
        {"_box", false},
        {"-box", false},
        {"box:1", false},
        {"box%", false},
        {"box_1:fingerprint", false},
        {"b\xc3\xa4r", false},
        {std::string("box\0x", 5), false},
    };
    for (const auto &[id, valid] : cases)
        EXPECT_EQ(isValidRecorderId(id), valid) << id;
}

TEST(IncomingChange, TheCanonicalKeyRendersTheParsedClock)
{
    using namespace std::string_literals;
    const Json shortForm = {{"hlc", "1700000000000:0:peer"}, {"document_id", "d"}};
    // The s suffix keeps the NUL between clock and document id inside the expected string. The
    // canonical key pads the counter 0 to 000000, while the other key keeps the clock as received.
    EXPECT_EQ(canonicalIngressKey(shortForm), "1700000000000:000000:peer\0d"s);
    EXPECT_EQ(ingressOrgKey(shortForm), "1700000000000:0:peer\0d"s);
    EXPECT_EQ(canonicalIngressKey(Json{{"hlc", "garbage"}}), "garbage\0"s);
    EXPECT_EQ(canonicalIngressKey(Json::object()), "\0"s);
}

} // namespace
