/*
 * Tests the signed-in session, whose row lives in SQLite while its two tokens live in a secure
 * store, under keys made from the user id. ServerDao must keep both places in step through
 * sign-in, sign-out, failures and restarts, and join them again for single reads and for the live
 * query. The tests check the DAO's answer together with the raw rows, the store's content or the
 * bytes of the file. Others cover migrateLegacySecrets, which moves clear secrets from the tables
 * into the store, and the conversion of the account record to and from its column.
 */
#include "data/services/zavro_db/dao/server_dao.h"

#include "core/platform/in_memory_secure_store.h"
#include "data/services/zavro_db/legacy_secret_migration.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/account/user_data.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

using namespace zavro;
using zavro::test::runTask;

namespace {

// The refresh token is derived from the token, so a mix-up between users or between the two tokens
// shows in the text. The user data becomes {"id":"u1"} for user u1, and the organisation is left
// unset.
ServerAuthSessionTableCompanion daoSession(const std::string &userId, const std::string &token)
{
    ServerAuthSessionTableCompanion record;
    record.userId = userId;
    record.token = token;
    record.refreshToken = "refresh-" + token;
    record.userData = std::string(R"({"id":")" + userId + R"("})");
    return record;
}

class ServerDaoTest : public testing::Test
{
protected:
    std::string path() const { return m_dir.filePath("zavro_db.sqlite").toStdString(); }
    // A file that cannot be opened gives an empty string, in which no secret would ever be found.
    // Callers must therefore check that the result is not empty before searching it.
    std::string fileBytes() const
    {
        std::ifstream in(path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<SqlRow> rows(const std::string &sql)
    {
        auto result = runTask(m_db->customSelect(sql));
        EXPECT_TRUE(result.ok());
        return result.ok() ? result.value() : std::vector<SqlRow>{};
    }

    QTemporaryDir m_dir;
    InMemorySecureStore m_store;
    // The database is held by pointer so that a test can close or reopen it midway. Its path comes
    // from m_dir, which must be declared earlier. m_dao is built on this first database, so a test
    // that replaces it needs a new ServerDao.
    std::unique_ptr<ZavroDb> m_db = std::make_unique<ZavroDb>(path(), appSchemaMigration());
    ServerDao m_dao{*m_db, m_store};
};

} // namespace

TEST_F(ServerDaoTest, ASecondSignInLeavesOneRowAndOnlyTheNewUsersTokensInTheStore)
{
    ASSERT_TRUE(runTask(m_dao.replaceSession(daoSession("u1", "tok-one"))).ok());
    const auto stored = runTask(m_dao.replaceSession(daoSession("u2", "tok-two")));
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.value().token, "tok-two");
    EXPECT_EQ(stored.value().orgId, std::nullopt);

    const auto all = rows("SELECT user_id, token, refresh_token, org_id FROM "
                          "server_auth_session_table");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].values()[0], SqlValue{std::string("u2")});
    EXPECT_EQ(all[0].values()[1], SqlValue{std::string()});
    EXPECT_EQ(all[0].values()[2], SqlValue{std::string()});
    // No organisation is stored as NULL, while the token columns above hold empty strings.
    EXPECT_TRUE(isSqlNull(all[0].values()[3]));
    const std::map<std::string, std::string> expected{
        {sessionRefreshTokenStoreKey("u2"), "refresh-tok-two"},
        {sessionTokenStoreKey("u2"), "tok-two"}};
    // Comparing the whole map shows more than the presence of the new tokens: the entries of u1
    // must have been removed.
    EXPECT_EQ(m_store.values(), expected);

    const auto read = runTask(m_dao.getSession());
    ASSERT_TRUE(read.ok());
    ASSERT_TRUE(read.value().has_value());
    EXPECT_EQ(read.value()->token, "tok-two");
    EXPECT_EQ(read.value()->refreshToken, "refresh-tok-two");
}

TEST_F(ServerDaoTest, AStoreThatRefusesTheTokensKeepsThePreviousSession)
{
    ASSERT_TRUE(runTask(m_dao.replaceSession(daoSession("u1", "tok-one"))).ok());
    // The new tokens are refused while u1 is signed in. Neither the row nor the stored tokens of
    // u1 may have been given up by then, or the user would end up with no session at all.
    m_store.failWritesWith(Failure::unknown("keychain locked"));
    EXPECT_FALSE(runTask(m_dao.replaceSession(daoSession("u2", "tok-two"))).ok());
    m_store.failWritesWith(std::nullopt);
    const auto read = runTask(m_dao.getSession());
    ASSERT_TRUE(read.ok() && read.value());
    EXPECT_EQ(read.value()->userId, "u1");
    EXPECT_EQ(read.value()->token, "tok-one");
}

TEST_F(ServerDaoTest, ARecordWithoutItsUserDataWritesNothing)
{
    auto record = daoSession("u1", "tok-one");
    record.userData = ColumnSlot<std::string>::absent();
    EXPECT_FALSE(runTask(m_dao.replaceSession(record)).ok());
    // The incomplete record has to be noticed before its tokens reach the store; otherwise they
    // would stay there without a row.
    EXPECT_TRUE(m_store.values().empty());
    EXPECT_TRUE(rows("SELECT * FROM server_auth_session_table").empty());
}

TEST_F(ServerDaoTest, DeletingRemovesTheRowAndItsTokensAndAnEmptyTableIsFine)
{
    // Signing out with nobody signed in is a success.
    ASSERT_TRUE(runTask(m_dao.deleteSession()).ok());
    ASSERT_TRUE(runTask(m_dao.replaceSession(daoSession("u1", "tok-one"))).ok());
    ASSERT_TRUE(runTask(m_dao.deleteSession()).ok());
    EXPECT_TRUE(m_store.values().empty());
    const auto read = runTask(m_dao.getSession());
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read.value().has_value());
}

TEST_F(ServerDaoTest, AfterARestartWithoutKeychainTheForgottenTokensReadAsNoSession)
{
    // Without a keychain the tokens live in a store for this run only; the row outlives it.
    auto firstRun = InMemorySecureStore::forThisRunOnly();
    ASSERT_TRUE(
        runTask(ServerDao(*m_db, *firstRun).replaceSession(daoSession("u1", "tok-one"))).ok());
    // Dropping the store loses the tokens but leaves the row, which is the state the next start
    // finds.
    firstRun.reset();

    auto nextRun = InMemorySecureStore::forThisRunOnly();
    ServerDao restarted(*m_db, *nextRun);
    const auto read = runTask(restarted.getSession());
    ASSERT_TRUE(read.ok()) << read.failure().toString();
    // The read succeeds with no session. Tokens that a run-only store has forgotten mean signed
    // out, unlike a store that fails to read, which is an error.
    EXPECT_EQ(read.value(), std::nullopt);

    std::vector<bool> live;
    auto subscription = restarted.watchSession().listen(
        [&](const std::optional<DbServerAuthSession> &stored) {
            // A session and an error both push true, so the expected single false can only come
            // from a delivery without a session.
            live.push_back(stored.has_value());
        },
        [&](std::exception_ptr) { live.push_back(true); });
    ASSERT_TRUE(zavro::test::runUntil([&] { return !live.empty(); }));
    EXPECT_EQ(live, std::vector<bool>{false});

    // Signing in again on the same run gives the new session back.
    ASSERT_TRUE(runTask(restarted.replaceSession(daoSession("u1", "tok-two"))).ok());
    const auto again = runTask(restarted.getSession());
    ASSERT_TRUE(again.ok() && again.value());
    EXPECT_EQ(again.value()->token, "tok-two");
}

TEST_F(ServerDaoTest, TheTextFormsMaskBothTokens)
{
    const auto record = daoSession("u1", "tok-one");
    EXPECT_EQ(record.toString().find("tok-one"), std::string::npos);
    // The refresh token contains the text tok-one as well, so one search covers both fields. The
    // user id stays readable.
    const DbServerAuthSession row{"u1", "tok-one", "refresh-tok-one", "{}", std::nullopt};
    EXPECT_EQ(row.toString().find("tok-one"), std::string::npos);
    EXPECT_NE(row.toString().find("u1"), std::string::npos);
}

TEST_F(ServerDaoTest, LegacyClearSecretsAreReadThenMovedAtOpenAndGoneFromTheFile)
{
    const std::string insertSession =
        "INSERT INTO server_auth_session_table (user_id, token, refresh_token, user_data) "
        "VALUES ('u1', 'legacy-access-7f3a', 'legacy-refresh-9c2b', '{}')";
    ASSERT_TRUE(runTask(m_db->customStatement(insertSession)).ok());
    const std::string insertSettings =
        "INSERT INTO user_settings (key, value) VALUES "
        "('recorder_token_box1', 'legacy-recorder-4d1e'), "
        "('share_signing_key_org1', '{\"key_id\":\"k1\",\"key\":\"legacy-signing-8e5f\"}'), "
        "('recorderXtoken_box2', 'not-a-secret'), ('recorder_last_url_v1', 'http://box')";
    ASSERT_TRUE(runTask(m_db->customStatement(insertSettings)).ok());

    // Before the move, the clear columns are still read.
    const auto legacy = runTask(m_dao.getSession());
    ASSERT_TRUE(legacy.ok() && legacy.value());
    EXPECT_EQ(legacy.value()->token, "legacy-access-7f3a");

    const auto moved = runTask(migrateLegacySecrets(*m_db, m_store));
    ASSERT_TRUE(moved.ok());
    // The four are the access token, the refresh token, the recorder token and the signing key.
    // The settings secret checked next is stored under its old settings key.
    EXPECT_EQ(moved.value(), 4);
    EXPECT_EQ(m_store.values().at("recorder_token_box1"), "legacy-recorder-4d1e");
    EXPECT_EQ(m_store.values().count("recorderXtoken_box2"), 0u);
    const auto after = runTask(m_dao.getSession());
    ASSERT_TRUE(after.ok() && after.value());
    EXPECT_EQ(after.value()->token, "legacy-access-7f3a");
    EXPECT_EQ(after.value()->refreshToken, "legacy-refresh-9c2b");
    const auto kept = rows("SELECT value FROM user_settings WHERE key = 'recorder_last_url_v1'");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].values()[0], SqlValue{std::string("http://box")});
    // A second pass finds nothing left to move, so running the migration at every open does no
    // harm.
    EXPECT_EQ(runTask(migrateLegacySecrets(*m_db, m_store)).value(), 0);

    // The database is closed before the raw read, so the bytes searched are those it leaves
    // behind. The fixture's DAO must not be used after this.
    m_db.reset();
    const std::string bytes = fileBytes();
    ASSERT_FALSE(bytes.empty());
    for (const char *secret : {"legacy-access-7f3a", "legacy-refresh-9c2b", "legacy-recorder-4d1e",
                               "legacy-signing-8e5f"})
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
}

TEST_F(ServerDaoTest, ASecretTheStoreRefusesStaysInItsColumnForTheNextOpen)
{
    const std::string insert =
        "INSERT INTO user_settings (key, value) VALUES ('recorder_token_box1', 'tok')";
    ASSERT_TRUE(runTask(m_db->customStatement(insert)).ok());
    m_store.failWritesWith(Failure::unknown("keychain locked"));
    // The column may be cleared only once the store has accepted the secret. Since the store
    // refuses, the run fails and the only copy stays where a later run can find it.
    EXPECT_FALSE(runTask(migrateLegacySecrets(*m_db, m_store)).ok());
    const auto still = rows("SELECT value FROM user_settings");
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(still[0].values()[0], SqlValue{std::string("tok")});
}

TEST_F(ServerDaoTest, AnEncryptedLegacyTokenIsRefusedNotHandedOut)
{
    const std::string insert =
        "INSERT INTO server_auth_session_table (user_id, token, refresh_token, user_data) "
        "VALUES ('u1', 'enc:v1:AAAA', '', '{}')";
    ASSERT_TRUE(runTask(m_db->customStatement(insert)).ok());
    // The text in the column is not a usable token, and returning it as one would only fail later
    // at a server. The read reports an error here, not an absent session.
    EXPECT_FALSE(runTask(m_dao.getSession()).ok());
}

TEST_F(ServerDaoTest, TheLiveSessionCarriesTheStoredTokensThroughEverySignInAndOut)
{
    std::vector<std::optional<std::string>> tokens;
    auto subscription =
        m_dao.watchSession().listen([&](const std::optional<DbServerAuthSession> &stored) {
            // Both tokens are joined into one text, so a delivery with only one of them filled, or
            // with tokens of two users, would not match.
            tokens.push_back(stored ? std::optional(stored->token + "|" + stored->refreshToken)
                                    : std::nullopt);
        });
    ASSERT_TRUE(zavro::test::runUntil([&] { return tokens.size() == 1; }));
    ASSERT_TRUE(runTask(m_dao.replaceSession(daoSession("u1", "tok-one"))).ok());
    ASSERT_TRUE(zavro::test::runUntil([&] { return tokens.size() == 2; }));
    // Switching users must give one delivery. The expected list has no empty entry between u1 and
    // u2, so listeners never see a short sign-out.
    ASSERT_TRUE(runTask(m_dao.replaceSession(daoSession("u2", "tok-two"))).ok());
    ASSERT_TRUE(zavro::test::runUntil([&] { return tokens.size() == 3; }));
    ASSERT_TRUE(runTask(m_dao.deleteSession()).ok());
    ASSERT_TRUE(zavro::test::runUntil([&] { return tokens.size() == 4; }));
    const std::vector<std::optional<std::string>> expected{std::nullopt, "tok-one|refresh-tok-one",
                                                           "tok-two|refresh-tok-two", std::nullopt};
    EXPECT_EQ(tokens, expected);
}

TEST_F(ServerDaoTest, AnUnreadableStoreFailsTheLiveSessionInsteadOfDroppingItsTokens)
{
    ASSERT_TRUE(runTask(m_dao.replaceSession(daoSession("u1", "tok-one"))).ok());
    // The row is present but its tokens cannot be read. That has to arrive through the error
    // callback, because a delivery without a session would look like a sign-out.
    m_store.failReadsWith(Failure::unknown("keychain locked"));
    bool failed = false;
    std::optional<DbServerAuthSession> delivered;
    auto subscription = m_dao.watchSession().listen(
        [&](const std::optional<DbServerAuthSession> &stored) { delivered = stored; },
        [&](std::exception_ptr) { failed = true; });
    ASSERT_TRUE(zavro::test::runUntil([&] { return failed; }));
    EXPECT_FALSE(delivered.has_value());
}

TEST_F(ServerDaoTest, TheAccountRecordComesBackFromItsColumnAsItWasWritten)
{
    // The sample mixes what is easily lost on the way: a Unicode escape that the JSON parser
    // resolves, as the raw string leaves it alone, a fraction of 2.5 beside the whole number 10,
    // nested arrays and empty lists.
    const auto membership = Membership::fromJson(nlohmann::ordered_json::parse(R"({
        "id": 1, "uuid": "m-1", "name": "Erste", "can_tag": true, "can_view_session_events": true,
        "is_player": false, "is_admin": true, "is_banned": false,
        "entity": {"id": "e1", "name": "Team \u00e4", "type": {"id": 2, "uuid": "t", "key": "team",
            "configuration": {"countdown": false, "timeFormat": "mm:ss",
                              "livestreamEnablement": {"pre": 2.5, "post": 10}},
            "events": [{"key": "AdditionalTime", "name": "Extra", "type": "CLOCK_MANAGEMENT",
                        "configuration": {"options": {"duration": [1, 3]}}}]},
            "organization": {"id": 3, "uuid": "o", "name": "Club", "type": "club",
                             "timezone": "Europe/Berlin"},
            "tag_categories": [], "scene_container_types": []}
    })"));
    ASSERT_TRUE(membership) << membership.failure().toString();
    UserData data;
    data.id = "u1";
    data.name = "Ann \"A\"";
    data.email = "a@example.test";
    data.memberships = {*membership};
    data.orgName = "Club";
    data.entityMemberships = {EntityMembership{"e1", {MemberRole::Trainer}, "o1"}};
    data.orgs = {OrgClaim{"o1", "club", true, true}};
    auto record = daoSession("u1", "tok");
    // Replaces the short user data from daoSession with the full record; the quotes in the name
    // have to survive the encoding.
    record.userData = UserDataConverter::toColumn(data);
    ASSERT_TRUE(runTask(m_dao.replaceSession(record)).ok());

    // The new database is opened on the same path before the old one is closed, since the right
    // side is evaluated first. The DAO has to be new as well, because m_dao was built on the old
    // database.
    m_db = std::make_unique<ZavroDb>(path(), appSchemaMigration());
    ServerDao reopened{*m_db, m_store};
    const auto stored = runTask(reopened.getSession());
    ASSERT_TRUE(stored.ok() && stored.value());
    // Comparing the whole structure covers each field that its equality looks at, so a value
    // dropped by either direction of the converter shows up.
    EXPECT_EQ(UserDataConverter::fromColumn(stored.value()->userData).valueOrNull(), data);
}
