/*
 * Tests the move of secrets from database columns into a secure store when the database opens. The
 * fixture loads rows with five known secrets, and the tests run migrateLegacySecretsAtOpen against
 * a store that works, one that refuses writes and one that lasts for this run only. Results are
 * checked in the store, in the raw file bytes and through the DAOs, which must return the secrets
 * wherever they currently are.
 */
#include "data/services/zavro_db/legacy_secret_migration.h"

#include "core/platform/in_memory_secure_store.h"
#include "data/services/zavro_db/dao/guest_live_ref_dao.h"
#include "data/services/zavro_db/dao/server_dao.h"
#include "data/services/zavro_db/db_connection.h"
#include "tests/data/services/zavro_db/dao/dao_test_db.h"

#include <SQLiteCpp/Database.h>

#include <filesystem>

using namespace zavro;
using zavro::test::runTask;

namespace {

// These strings must match the SQL fixture; their distinct endings make a hit in the raw bytes
// unambiguous.
const char *const legacySecrets[] = {"legacy-access-Q7f3a1", "legacy-refresh-Q9c2b4",
                                     "legacy-recorder-Q4d1e7", "legacy-signing-Q8e5f2",
                                     "legacy-guest-Q3a9c6"};

std::string readMigrationFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class LegacySecretMigrationTest : public test::DaoTestDb
{
protected:
    void SetUp() override
    {
        const std::string sql =
            readMigrationFile(ZAVRO_FIXTURES_DIR "/zavro_db/legacy_secrets.sql");
        ASSERT_FALSE(sql.empty());
        std::function<Result<void>(DbConnection &)> load = [sql](DbConnection &connection) {
            connection.database().exec(sql);
            return Result<void>();
        };
        ASSERT_TRUE(runTask(m_db->run<void>(load)).ok());
    }

    /// The database's bytes on disk, journal files included, after a checkpoint and a close.
    std::string diskBytes()
    {
        // Truncating the log first brings its pages into the main file, so the search sees the
        // state that would remain on disk.
        EXPECT_TRUE(runTask(m_db->customSelect("PRAGMA wal_checkpoint(TRUNCATE)")).ok());
        // This destroys the database object and reopen() sets up the next one, so a DAO built on
        // *m_db before this call must not be used after it. The tests build their DAOs afresh for
        // each read.
        m_db.reset();
        std::string bytes;
        for (const char *suffix : {"", "-wal", "-journal"}) {
            // Side files may not exist, depending on the journal mode and the close, so a missing
            // one is skipped.
            if (std::filesystem::exists(path() + suffix))
                bytes += readMigrationFile(path() + suffix);
        }
        reopen();
        return bytes;
    }

    InMemorySecureStore m_store;
};

TEST_F(LegacySecretMigrationTest, MovesEveryColumnSecretIntoTheStoreAndOutOfTheFile)
{
    {
        // Finding each secret beforehand proves that the search works; without it, the later check
        // for absence could pass on a fixture that never held them.
        const std::string before = diskBytes();
        for (const char *secret : legacySecrets)
            ASSERT_NE(before.find(secret), std::string::npos) << secret;
    }

    const auto moved = runTask(migrateLegacySecretsAtOpen(*m_db, m_store));
    ASSERT_TRUE(moved.ok());
    // One per entry in legacySecrets: two session tokens, a recorder token, a signing key and a
    // guest key.
    EXPECT_EQ(moved.value(), 5);
    const std::map<std::string, std::string> expected{
        {sessionTokenStoreKey("user_legacy"), "legacy-access-Q7f3a1"},
        {sessionRefreshTokenStoreKey("user_legacy"), "legacy-refresh-Q9c2b4"},
        {"recorder_token_box_1", "legacy-recorder-Q4d1e7"},
        {"share_signing_key_org_1", R"({"key_id":"k1","key":"legacy-signing-Q8e5f2"})"},
        {GuestLiveRefDao::secureKeyName("session_own", "box-b.local", "box_session_1"),
         "legacy-guest-Q3a9c6"},
    };
    // Comparing the whole map also catches a stray extra entry or a wrong key name. The signing
    // key is stored as JSON together with its key id, unlike the other four, which are plain
    // strings.
    EXPECT_EQ(m_store.values(), expected);

    const std::string after = diskBytes();
    for (const char *secret : legacySecrets)
        EXPECT_EQ(after.find(secret), std::string::npos) << secret;
    // What is no secret stays in its row.
    EXPECT_NE(after.find("plain-not-secret"), std::string::npos);
    EXPECT_NE(after.find("http://box.local:8080"), std::string::npos);

    // Readers still get every secret, now from the store; a second open moves nothing.
    const auto session = runTask(ServerDao(*m_db, m_store).getSession());
    ASSERT_TRUE(session.ok() && session->has_value());
    EXPECT_EQ((*session)->token, "legacy-access-Q7f3a1");
    EXPECT_EQ((*session)->refreshToken, "legacy-refresh-Q9c2b4");
    const auto guests = runTask(GuestLiveRefDao(*m_db, m_store).getAll());
    ASSERT_TRUE(guests.ok() && guests->size() == 1);
    EXPECT_EQ(guests->front().guestKey, "legacy-guest-Q3a9c6");
    // Zero shows that the migration can run at each open without counting or moving anything
    // twice.
    EXPECT_EQ(runTask(migrateLegacySecretsAtOpen(*m_db, m_store)).value(), 0);
}

TEST_F(LegacySecretMigrationTest, AStoreThatRefusesLeavesEverySecretReadableForTheNextOpen)
{
    m_store.failWritesWith(Failure::unknown("keychain locked"));
    // A refused write makes the whole call fail, and the columns must still hold their values.
    // Clearing them before the store had accepted the secrets would lose them here.
    EXPECT_FALSE(runTask(migrateLegacySecretsAtOpen(*m_db, m_store)).ok());
    EXPECT_TRUE(m_store.values().empty());
    const auto session = runTask(ServerDao(*m_db, m_store).getSession());
    ASSERT_TRUE(session.ok() && session->has_value());
    // The store is empty at this point, so the token can only have come from its column.
    EXPECT_EQ((*session)->token, "legacy-access-Q7f3a1");
    const auto guests = runTask(GuestLiveRefDao(*m_db, m_store).getAll());
    ASSERT_TRUE(guests.ok() && guests->size() == 1);
    EXPECT_EQ(guests->front().guestKey, "legacy-guest-Q3a9c6");

    // Passing nullopt lets writes succeed again. All five secrets then move, so the failed attempt
    // left none behind or half done.
    m_store.failWritesWith(std::nullopt);
    EXPECT_EQ(runTask(migrateLegacySecretsAtOpen(*m_db, m_store)).value(), 5);
}

TEST_F(LegacySecretMigrationTest, AStoreThatForgetsAtExitGetsNothingAndTheColumnsKeepTheirSecrets)
{
    const auto forgetful = InMemorySecureStore::forThisRunOnly();
    // Unlike the refusing store, this is a success with nothing moved: secrets put here would be
    // gone after the process ends, so the columns have to remain their home.
    EXPECT_EQ(runTask(migrateLegacySecretsAtOpen(*m_db, *forgetful)).value(), 0);
    EXPECT_TRUE(forgetful->values().empty());
    const auto session = runTask(ServerDao(*m_db, *forgetful).getSession());
    ASSERT_TRUE(session.ok() && session->has_value());
    EXPECT_EQ((*session)->token, "legacy-access-Q7f3a1");
    // A later start with a keychain still finds all of them to move.
    EXPECT_EQ(runTask(migrateLegacySecretsAtOpen(*m_db, m_store)).value(), 5);
}

} // namespace
