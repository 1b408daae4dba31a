/*
 * Tests the local payload that hands a guest the Wi-Fi, box and share details as JSON text.
 * Encoding is compared with exact text and read back, and parsing is fed damaged variants built by
 * small string helpers, each expected to give a particular failure. Further tests cover tolerated
 * input, the masked text form and the rule for box addresses that parsing depends on.
 */
#include "domain/features/sharing/opponent_local_payload.h"

#include "core/time/iso_time.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

OpponentLocalPayload opponentPayload()
{
    // The order is network name, guest key, box address, box session, share token, title and
    // start. The parsed time is dereferenced without a check, so the literal has to stay valid ISO
    // text.
    return {"Zavro-Guest-7",
            "guest-key-SECRET",
            "zavro-box.local",
            "session_1",
            "opp-token-SECRET",
            std::string("Derby"),
            parseIsoTime("2026-05-02T15:30:00.000Z")->time};
}

TEST(OpponentLocalPayloadTest, EncodesTheWireKeysInOrderAndLeavesAbsentMetaOut)
{
    // An exact comparison fixes the order of the keys as well as their values, and the start is
    // written with milliseconds and a Z.
    EXPECT_EQ(
        opponentPayload().encode(),
        R"({"zavro":"opponent_local","v":1,"wifi":{"ssid":"Zavro-Guest-7","key":"guest-key-SECRET"},)"
        R"("box":{"mdns":"zavro-box.local","session_id":"session_1"},"share":"opp-token-SECRET",)"
        R"("meta":{"title":"Derby","starts_at":"2026-05-02T15:30:00.000Z"}})");
    auto bare = opponentPayload();
    bare.title.reset();
    bare.start.reset();
    // With neither title nor start the whole meta object is left out, not written empty.
    EXPECT_EQ(bare.encode().find("meta"), std::string::npos);
    auto startOnly = opponentPayload();
    startOnly.title.reset();
    EXPECT_NE(startOnly.encode().find(R"("meta":{"starts_at":"2026-05-02T15:30:00.000Z"})"),
              std::string::npos);
    auto emptyTitle = bare;
    // An empty title still counts as present, so it is written and differs from an absent one.
    emptyTitle.title = "";
    EXPECT_NE(emptyTitle.encode().find(R"("meta":{"title":""})"), std::string::npos);
}

TEST(OpponentLocalPayloadTest, ReadsBackWhatItWrote)
{
    // One payload has both optional fields and the other has neither; the second also has an
    // address with a port.
    for (auto written :
         {opponentPayload(), OpponentLocalPayload{"s", "k", "10.0.0.5:8080", "b-1", "t",
                                                  std::nullopt, std::nullopt}}) {
        const auto read = OpponentLocalPayload::parse(written.encode());
        ASSERT_TRUE(std::holds_alternative<OpponentLocalPayload>(read)) << written.toString();
        EXPECT_EQ(std::get<OpponentLocalPayload>(read), written);
    }
}

struct ParseCase
{
    const char *name;
    std::string text;
    OpponentLocalParseFailure expected;
};

// Adds the marker and the closing brace, so callers supply only the members in between, without a
// leading comma.
std::string withMember(const std::string &member)
{
    return R"({"zavro":"opponent_local",)" + member + "}";
}

const std::string goodWifi = R"("wifi":{"ssid":"S","key":"K"})";
const std::string goodShare = R"("share":"T")";

std::string full(const std::string &version, const std::string &box)
{
    // The version is pasted in as raw JSON, so a case can pass a number, a real such as 1.0 or
    // quoted text. The rest is valid unless box is the broken part.
    return withMember(R"("v":)" + version + "," + goodWifi + "," + box + "," + goodShare);
}

const std::string goodBox = R"("box":{"mdns":"zavro-box.local","session_id":"s1"})";

class OpponentLocalParseTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(OpponentLocalParseTest, RefusesWithTheFirstFailingStep)
{
    const auto read = OpponentLocalPayload::parse(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<OpponentLocalParseFailure>(read));
    EXPECT_EQ(std::get<OpponentLocalParseFailure>(read), GetParam().expected);
}

using F = OpponentLocalParseFailure;
// Text without the right marker is notZavro, whatever else it holds. A version of 2 is
// unsupported, while a version of the wrong JSON type is malformed. Most box cases differ from a
// valid payload in one place, for example port 99999, above the limit of 65535, or 256 in an IPv4
// address. The final lambda names the tests, so case names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpponentLocalParseTest,
    ::testing::Values(
        ParseCase{"url", "https://zavro.example/share/session?v=1", F::notZavro},
        ParseCase{"plainText", "hello", F::notZavro}, ParseCase{"array", "[1,2]", F::notZavro},
        ParseCase{"otherApp", R"({"zavro":"something_else","v":1})", F::notZavro},
        ParseCase{"noMarker", R"({"v":1})", F::notZavro},
        ParseCase{"versionAsText", full(R"("1")", goodBox), F::malformed},
        ParseCase{"versionAsReal", full("1.0", goodBox), F::malformed},
        ParseCase{"newerVersion", full("2", goodBox), F::unsupportedVersion},
        ParseCase{"emptyShare",
                  withMember(R"("v":1,)" + goodWifi + "," + goodBox + R"(,"share":"")"),
                  F::malformed},
        ParseCase{"noMdns", full("1", R"("box":{"session_id":"s1"})"), F::malformed},
        ParseCase{"emptySsid",
                  withMember(R"("v":1,"wifi":{"ssid":"","key":"K"},)" + goodBox + "," + goodShare),
                  F::malformed},
        ParseCase{"boxNotObject", full("1", R"("box":"zavro-box.local")"), F::malformed},
        ParseCase{"urlAsBox",
                  full("1", R"("box":{"mdns":"http://evil.example/x","session_id":"s1"})"),
                  F::malformed},
        ParseCase{"userInBox", full("1", R"("box":{"mdns":"user@evil.example","session_id":"s1"})"),
                  F::malformed},
        ParseCase{"pathInBox", full("1", R"("box":{"mdns":"box.local/api","session_id":"s1"})"),
                  F::malformed},
        ParseCase{"badPort", full("1", R"("box":{"mdns":"box.local:99999","session_id":"s1"})"),
                  F::malformed},
        ParseCase{"badIpv4", full("1", R"("box":{"mdns":"10.0.0.256","session_id":"s1"})"),
                  F::malformed},
        ParseCase{"sessionWithSlash",
                  full("1", R"("box":{"mdns":"box.local","session_id":"../admin"})"),
                  F::malformed}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OpponentLocalPayloadTest, AcceptsOldVersionsAndSkipsAnUnreadableStart)
{
    // Version 0 is accepted, as is -3 below. In meta, a title that is a number and a start that is
    // no time are dropped without failing the payload, since both fields are optional.
    const auto read = OpponentLocalPayload::parse(
        withMember(R"("v":0,)" + goodWifi + "," + goodBox + "," + goodShare +
                   R"(,"meta":{"title":7,"starts_at":"not a time"})"));
    ASSERT_TRUE(std::holds_alternative<OpponentLocalPayload>(read));
    const auto &p = std::get<OpponentLocalPayload>(read);
    EXPECT_EQ(p.boxAddress, "zavro-box.local");
    EXPECT_FALSE(p.title);
    EXPECT_FALSE(p.start);
    EXPECT_TRUE(std::holds_alternative<OpponentLocalPayload>(
        OpponentLocalPayload::parse(full("-3", goodBox))));
}

TEST(OpponentLocalPayloadTest, TheTextFormMasksKeyAndToken)
{
    const auto text = opponentPayload().toString();
    // Name, address and session stay readable for diagnosis; the key and the token are replaced.
    EXPECT_EQ(text, "OpponentLocalPayload(ssid: Zavro-Guest-7, box: zavro-box.local, session: "
                    "session_1, key: <redacted>, share: <redacted>)");
}

TEST(OpponentLocalPayloadTest, BoxAddressesAreHostsOrHostsWithPorts)
{
    // A bare name, an IPv4 address and a port are all fine.
    for (const char *good : {"zavro-box.local", "10.0.0.5:8080", "127.0.0.1:40123", "box"})
        EXPECT_TRUE(isPlainBoxAddress(good)) << good;
    // Refused are an empty host or port, a leading hyphen, an empty label, a bracketed IPv6
    // address, port 0, an all-number name that is not a full IPv4 address, and a space.
    for (const char *bad : {"", ":80", "box.local:", "-box.local", "box..local", "[::1]:80",
                            "box.local:0", "1.2.3", "box local"})
        EXPECT_FALSE(isPlainBoxAddress(bad)) << bad;
}

} // namespace
