/*
 * Tests building signed opponent share tokens, from strict base64url decoding up to the use case
 * that fetches a cached key and returns a token or URL. The builder is compared with fixed answers
 * and given bad input; the key type is checked for its exact sizes. For the use case a store in
 * memory supplies keys by organisation, and the kind of failure shows whether the key or something
 * else was the problem.
 */
#include "domain/features/sharing/build_opponent_share_use_case.h"
#include "domain/features/sharing/opponent_share_token_builder.h"
#include "domain/features/sharing/share_signing_key_store.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <map>

using namespace zavro;
using zavro::test::runTask;

namespace {

// Bytes 0..31 as the key and 100..111 as the key id, in the forms the server hands out.
const std::string key = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8";
const std::string keyId = "ZGVmZ2hpamtsbW5v";
const std::string purpose = "zavro-o2";

std::string rawKey()
{
    // The builder takes the key as raw bytes but the key id in its encoded form, so only the key
    // is decoded here.
    return *OpponentShareTokenBuilder::base64UrlDecodeStrict(key);
}

// Keeps one key per organisation. Tests may also put entries straight into the map, which allows
// unusable keys to be planted.
class MemoryKeyStore final : public ShareSigningKeyStore
{
public:
    std::map<std::string, ShareSigningKey> keys;
    bool failReads = false;

    QCoro::Task<Result<std::optional<ShareSigningKey>>> read(std::string orgId) override
    {
        // Checked before the lookup, so a failed read stays distinct from a missing key, which is
        // a successful read with an empty value.
        if (failReads)
            co_return Failure::unknown("keychain locked");
        const auto it = keys.find(orgId);
        if (it == keys.end())
            co_return std::optional<ShareSigningKey>{};
        co_return std::optional<ShareSigningKey>(it->second);
    }
    QCoro::Task<Result<void>> write(ShareSigningKey k) override
    {
        keys[k.orgId] = k;
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> remove(std::string orgId) override
    {
        keys.erase(orgId);
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> clear() override
    {
        keys.clear();
        co_return Result<void>{};
    }
};

} // namespace

// The expected tokens were computed once with Python's hmac module over the documented layout.
TEST(OpponentShareTokenBuilder, MatchesTheKnownAnswers)
{
    struct Case
    {
        std::string sessionId;
        std::string token;
    };
    // The session ids have 1, 20 and 64 characters; the first and last are the shortest and
    // longest accepted.
    const Case cases[] = {
        {"s", "AmRlZmdoaWprbG1ubwFz98ZAnmnhppnxF6eEnpfnvg"},
        {"session_abcdefghijkl",
         "AmRlZmdoaWprbG1ubxRzZXNzaW9uX2FiY2RlZmdoaWprbKMAvBRGwn1W_TS-6-OFWXc"},
        {std::string(64, 'x'),
         "AmRlZmdoaWprbG1ub0B4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4e"
         "Hh4eHh4eHh4eHh4eHh4hgaUtvZggtChD0BfUKwLnQ"},
    };
    const OpponentShareTokenBuilder builder(purpose);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sessionId);
        const auto token = builder.build(rawKey(), keyId, c.sessionId);
        ASSERT_TRUE(token);
        EXPECT_EQ(*token, c.token);
        const auto bytes = OpponentShareTokenBuilder::base64UrlDecodeStrict(*token);
        ASSERT_TRUE(bytes);
        // The length of the session id is stored in one byte at index 13, after one leading byte
        // and the 12 bytes of the key id. The cast avoids a negative value on platforms where char
        // is signed.
        EXPECT_EQ(static_cast<unsigned char>((*bytes)[13]), c.sessionId.size());
    }
    // For 20 characters the token has 1 + 12 + 1 + 20 + 16 = 50 bytes, the last 16 being the tag.
    // Unpadded base64 turns 50 bytes into 67 characters.
    EXPECT_EQ(cases[1].token.size(), 67u);
}

TEST(OpponentShareTokenBuilder, AnotherSessionByteOrLabelChangesTheTag)
{
    const OpponentShareTokenBuilder builder(purpose);
    const auto a = *builder.build(rawKey(), keyId, "session_abcdefghijkl");
    const auto b = *builder.build(rawKey(), keyId, "session_abcdefghijkm");
    EXPECT_NE(a.substr(a.size() - 22), b.substr(b.size() - 22));
    // The same input gives the same token, so nothing random goes into it.
    EXPECT_EQ(a, *builder.build(rawKey(), keyId, "session_abcdefghijkl"));
    // The label takes part in the token, so a token made for one purpose does not match one made
    // for another.
    EXPECT_NE(
        a, *OpponentShareTokenBuilder("zavro-o3").build(rawKey(), keyId, "session_abcdefghijkl"));
}

TEST(OpponentShareTokenBuilder, RefusesBadKeyIdsAndSessionIds)
{
    const OpponentShareTokenBuilder builder(purpose);
    // The accepted key id has 16 characters. These have 15 and 17, or the right length with a
    // padding sign or a plus, which the URL alphabet does not contain.
    for (const std::string badKeyId :
         {"ZGVmZ2hpamtsbW5", "ZGVmZ2hpamtsbW5vA", "ZGVmZ2hpamtsbW5=", "ZGVmZ2hpamtsbW5+"}) {
        SCOPED_TRACE(badKeyId);
        const auto token = builder.build(rawKey(), badKeyId, "s");
        ASSERT_FALSE(token);
        EXPECT_EQ(token.failure().kind(), FailureKind::Validation);
    }
    EXPECT_FALSE(builder.build(rawKey(), keyId, ""));
    // One character past the longest accepted length of 64.
    EXPECT_FALSE(builder.build(rawKey(), keyId, std::string(65, 'x')));
    // The label itself is checked when building: this one has five characters, while the accepted
    // ones here have eight.
    EXPECT_FALSE(OpponentShareTokenBuilder("short").build(rawKey(), keyId, "s"));
}

TEST(OpponentShareTokenBuilder, DecodesBase64UrlStrictly)
{
    struct Case
    {
        std::string text;
        std::optional<std::string> bytes;
    };
    // Empty text counts as an error, not as zero bytes. A lone character carries just 6 bits and
    // cannot form a byte. Padding, the plus and slash of ordinary base64, and spaces are refused,
    // while hyphen and underscore decode.
    const Case cases[] = {
        {"", std::nullopt},       {"QQ", "A"},           {"QUI", "AB"},
        {"QUJD", "ABC"},          {"Q", std::nullopt},   {"QQ==", std::nullopt},
        {"Q+I", std::nullopt},    {"Q/I", std::nullopt}, {"Q I", std::nullopt},
        {"-_-_", "\xfb\xff\xbf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OpponentShareTokenBuilder::base64UrlDecodeStrict(c.text), c.bytes);
    }
    EXPECT_EQ(OpponentShareTokenBuilder::base64UrlEncodeUnpadded("\xfb\xff\xbf"), "-_-_");
}

TEST(ShareSigningKey, IsUsableOnlyWithA12ByteKeyIdAndA32ByteKey)
{
    struct Case
    {
        std::string keyId;
        std::string key;
        bool usable;
    };
    // The key id is tried one character short and one too long. The key is tried with 31 and 33
    // bytes, and with padding added to an otherwise good value.
    const Case cases[] = {
        {keyId, key, true},
        {keyId.substr(1), key, false},
        {keyId + "A", key, false},
        {keyId, key.substr(0, 42), false}, // 31 bytes
        {keyId, OpponentShareTokenBuilder::base64UrlEncodeUnpadded(std::string(33, 'k')), false},
        {keyId, key + "=", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyId + " " + c.key);
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the commas inside the braces.
        EXPECT_EQ((ShareSigningKey{"o", c.keyId, c.key}.isUsable()), c.usable);
    }
    const auto text = ShareSigningKey{"o1", keyId, key}.toString();
    EXPECT_EQ(text.find(key), std::string::npos);
    // The organisation stays visible in the text form, while the key does not appear.
    EXPECT_NE(text.find("o1"), std::string::npos);
}

TEST(BuildOpponentShareUseCase, SignsWithTheCachedKeyOrSaysWhyNot)
{
    auto store = std::make_shared<MemoryKeyStore>();
    BuildOpponentShareUseCase useCase(store, LongUrlBuilder("https://share.example.test"),
                                      OpponentShareTokenBuilder(purpose));

    // The store is still empty here, so a missing key is reported as Unauthorized.
    const auto missing = runTask(useCase.longUrl("o1", "s"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.failure().kind(), FailureKind::Unauthorized);

    // A cached key of 31 bytes is treated like a missing one, not passed on to the builder's
    // result.
    store->keys["o1"] = ShareSigningKey{"o1", keyId, key.substr(0, 42)};
    const auto unusable = runTask(useCase.token("o1", "s"));
    ASSERT_FALSE(unusable);
    EXPECT_EQ(unusable.failure().kind(), FailureKind::Unauthorized);

    store->keys["o1"] = ShareSigningKey{"o1", keyId, key};
    // The URL ends in the first known answer from above, since key, key id, label and session are
    // the same.
    EXPECT_EQ(runTask(useCase.longUrl("o1", "s")).value(),
              "https://share.example.test/share/session?v=1&share="
              "AmRlZmdoaWprbG1ubwFz98ZAnmnhppnxF6eEnpfnvg");
    // The key is good at this point, so the session id of 65 characters is at fault and the kind
    // is Unknown, not Unauthorized.
    const auto tooLong = runTask(useCase.token("o1", std::string(65, 'x')));
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.failure().kind(), FailureKind::Unknown);

    // A usable key is still stored, so the failure can come only from the read; it must not look
    // like a missing key.
    store->failReads = true;
    const auto failed = runTask(useCase.token("o1", "s"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.failure().kind(), FailureKind::Unknown);
}
