/*
 * Tests the local store of each org's share signing key and the bootstrapper that fills it from
 * the cloud. The store keeps one JSON entry per org in the secure store and removes entries it
 * cannot use when they are read. The bootstrapper follows the auth session: it fetches the keys
 * missing for the session's orgs, and clears the store when the user changes or signs out. It
 * works in the background, so tests wait for it to be idle and for a request count or an empty
 * store.
 */
#include "data/services/sharing/local_share_signing_key_store.h"
#include "data/services/sharing/share_signing_key_bootstrapper.h"

#include "tests/data/services/sharing/sharing_fixture.h"

#include "core/platform/in_memory_secure_store.h"

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

const std::string keyId = "ZGVmZ2hpamtsbW5v";
// 43 characters of 6 bits hold 32 bytes. Cut to 42, they hold only 31, which the store refuses.
const std::string key = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8";

std::string keyAnswer()
{
    return R"({"data":{"key_id":")" + keyId + R"(","key":")" + key + R"("}})";
}

// The user id is part of the token, so a request's authorization header tells for whom it was
// sent.
ServerAuthSession accountOf(const std::string &userId, std::vector<std::string> orgIds)
{
    ServerAuthSession session;
    session.token = "bearer-" + userId;
    session.refreshToken = "refresh";
    session.userId = userId;
    session.name = userId;
    for (auto &id : orgIds)
        session.orgs.push_back(OrgClaim{std::move(id), "club", false, false});
    return session;
}

class ShareSigningKeysTest : public test::SharingFixture
{
protected:
    // The empty deleter leaves the database with the fixture's base class, which is destroyed
    // after the store that uses it.
    std::shared_ptr<ZavroDb> sharedDb()
    {
        return std::shared_ptr<ZavroDb>(m_db.get(), [](ZavroDb *) {});
    }

    std::shared_ptr<InMemorySecureStore> m_secure = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<LocalShareSigningKeyStore> m_keys =
        std::make_shared<LocalShareSigningKeyStore>(m_secure, sharedDb());
};

TEST_F(ShareSigningKeysTest, ReadsUsableKeysAndDeletesEveryOtherEntry)
{
    ASSERT_TRUE(runTask(m_keys->write(ShareSigningKey{"o1", keyId, key})));
    EXPECT_EQ(runTask(m_keys->read("o1")).value(),
              std::optional(ShareSigningKey{"o1", keyId, key}));
    EXPECT_EQ(m_secure->values().at("share_signing_key_o1"),
              R"({"key_id":")" + keyId + R"(","key":")" + key + R"("})");

    // Each entry is unusable in a different way. Reading it is no error: the result is a success
    // without a key, and the entry is gone afterwards.
    const std::pair<const char *, std::string> stored[] = {
        {"not JSON", "{key"},
        {"JSON null", "null"},
        {"a list", "[1]"},
        {"a key of 31 bytes",
         R"({"key_id":")" + keyId + R"(","key":")" + key.substr(0, 42) + R"("})"},
        {"no key id", R"({"key":")" + key + R"("})"},
    };
    for (const auto &[name, text] : stored) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(runTask(m_secure->write("share_signing_key_o2", text)));
        EXPECT_EQ(runTask(m_keys->read("o2")).value(), std::nullopt);
        EXPECT_FALSE(m_secure->values().contains("share_signing_key_o2"));
    }
    EXPECT_EQ(runTask(m_keys->read("absent")).value(), std::nullopt);
    // The entry without a key id contained the full key, so a log line quoting the rejected text
    // would be caught here.
    for (const auto &line : m_logLines)
        EXPECT_EQ(line.find(key), std::string::npos) << line;
}

TEST_F(ShareSigningKeysTest, ClearRemovesEveryKeyAndAnyLeftoverRowInTheSettingsTable)
{
    ASSERT_TRUE(runTask(m_keys->write(ShareSigningKey{"o1", keyId, key})));
    ASSERT_TRUE(runTask(m_keys->write(ShareSigningKey{"o2", keyId, key})));
    // The second name differs only where the prefix has underscores. In an SQL LIKE pattern a bare
    // underscore matches any character, so this row would be deleted too if the underscores were
    // not taken literally.
    ASSERT_TRUE(runTask(m_db->customStatement(
        "INSERT INTO user_settings (key, value) VALUES ('share_signing_key_old', 'x'), "
        "('shareXsigningXkeyXother', 'kept')")));
    ASSERT_TRUE(runTask(m_keys->clear()));
    EXPECT_TRUE(m_secure->values().empty());
    const auto left = rows("SELECT key FROM user_settings ORDER BY key");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(runTask(m_keys->read("o1")).value(), std::nullopt);
}

TEST_F(ShareSigningKeysTest, SignInFetchesEachMissingKeyAndAUserSwitchClearsFirst)
{
    // One org per outcome: o1 gets a key, o2 a server error, o3 a key that is too short, and o4
    // already has one stored.
    m_cloud.scriptJson("/api/v1/orgs/o1/share-signing-key", 200, keyAnswer());
    m_cloud.scriptJson("/api/v1/orgs/o2/share-signing-key", 500, R"({"message":"x"})");
    m_cloud.scriptJson("/api/v1/orgs/o3/share-signing-key", 200,
                       R"({"key_id":")" + keyId + R"(","key":"short"})");
    m_cloud.scriptJson("/api/v1/orgs/o4/share-signing-key", 200, keyAnswer());
    ASSERT_TRUE(runTask(m_keys->write(ShareSigningKey{"o4", keyId, key})));
    m_auth->setSession(accountOf("u1", {"o1", "o2", "o3", "o4"}));
    ShareSigningKeyBootstrapper bootstrapper(m_auth, shareRepo(), m_keys);
    bootstrapper.start();
    // A second start must not fetch anything twice; the exact count of three requests below would
    // show it.
    bootstrapper.start();
    // Idle alone is not enough, since it can hold before the work has begun. Three requests means
    // o4 was skipped and the failure for o2 did not keep o3 from being asked.
    ASSERT_TRUE(runUntil([&] { return bootstrapper.isIdle() && m_cloud.totalRequests() == 3; }));

    std::vector<std::string> paths;
    for (const auto &request : m_cloud.requests()) {
        paths.push_back(request.path());
        EXPECT_EQ(request.headers.at("authorization"), "Bearer bearer-u1");
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/api/v1/orgs/o1/share-signing-key",
                                               "/api/v1/orgs/o2/share-signing-key",
                                               "/api/v1/orgs/o3/share-signing-key"}));
    EXPECT_TRUE(runTask(m_keys->read("o1")).value().has_value());
    EXPECT_FALSE(runTask(m_keys->read("o2")).value().has_value());
    EXPECT_FALSE(runTask(m_keys->read("o3")).value().has_value());
    EXPECT_TRUE(logged("server returned an unusable signing key for org o3"));

    // Another user: every key goes before the new user's are fetched.
    m_cloud.scriptJson("/api/v1/orgs/o9/share-signing-key", 200, keyAnswer());
    m_auth->setSession(accountOf("u2", {"o9"}));
    ASSERT_TRUE(runUntil([&] { return bootstrapper.isIdle() && m_cloud.totalRequests() == 4; }));
    EXPECT_FALSE(runTask(m_keys->read("o1")).value().has_value());
    // This key was written by the test and not fetched, yet it goes too: a user switch clears the
    // whole store.
    EXPECT_FALSE(runTask(m_keys->read("o4")).value().has_value());
    EXPECT_TRUE(runTask(m_keys->read("o9")).value().has_value());

    // Signing out removes the keys without another user having to sign in.
    m_auth->setSession(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return bootstrapper.isIdle() && m_secure->values().empty(); }));
}

} // namespace
