/*
 * Exercises writeDatabaseShareCopy, which writes a copy of a database file without its secrets.
 * The fixture loads a database with known secret strings; the tests then inspect the copy both
 * through SQL and as raw bytes. They also cover a writer active during the copy, a target that
 * already exists and a source that is absent.
 */
#include "data/services/zavro_db/database_share_copy.h"

#include "data/services/zavro_db/db_connection.h"
#include "tests/data/services/zavro_db/dao/dao_test_db.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <filesystem>
#include <fstream>

using namespace zavro;
using zavro::test::runTask;

namespace {

std::string readWhole(const std::string &path)
{
    // A file that can't be opened yields an empty string, which is why SetUp checks the script for
    // emptiness before using it.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class DatabaseShareCopyTest : public test::DaoTestDb
{
protected:
    void SetUp() override
    {
        std::string sql = readWhole(ZAVRO_FIXTURES_DIR "/zavro_db/legacy_secrets.sql");
        ASSERT_FALSE(sql.empty());
        // Two outbox shares, whose token is also the row's key, and an imported share.
        sql += "INSERT INTO pending_session_shares_v1 (token, short_code, session_id, audience,"
               " expires_preset, created_at) VALUES"
               " ('share-token-Q1a2b3', 'code1', 'session_1', 'viewer', 'never',"
               " '2026-12-01T10:00:00.000Z'),"
               " ('share-token-Q4c5d6', 'code2', 'session_1', 'opponent', 'never',"
               " '2026-12-01T10:00:00.000Z');";
        // The lambda holds its own copy of the script, and exec runs all of its statements in one
        // call.
        std::function<Result<void>(DbConnection &)> load = [sql](DbConnection &connection) {
            connection.database().exec(sql);
            return Result<void>();
        };
        ASSERT_TRUE(runTask(m_db->run<void>(load)).ok());
    }
    std::string copyPath() const { return m_dir.filePath("copy.sqlite").toStdString(); }
};

} // namespace

TEST_F(DatabaseShareCopyTest, ACopyTakenDuringAWriteOpensCleanAndHoldsNoSecret)
{
    // Another connection holds a write transaction with a secret of its own.
    SQLite::Database writer(path(), SQLite::OPEN_READWRITE);
    // IMMEDIATE takes the write lock at once, so the copy has to be made while another connection
    // holds it and has an uncommitted token.
    writer.exec("BEGIN IMMEDIATE");
    writer.exec("UPDATE server_auth_session_table SET token = 'inflight-secret-Q0z9y8'");

    ASSERT_TRUE(runTask(writeDatabaseShareCopy(path(), copyPath())).ok());
    writer.exec("ROLLBACK");

    {
        // The inner scope closes this connection before the file's bytes are read and its side
        // files are looked for.
        SQLite::Database copy(copyPath(), SQLite::OPEN_READONLY);
        EXPECT_EQ(copy.execAndGet("PRAGMA integrity_check").getString(), "ok");
        // The tokens are also keys, so two remaining rows show that whatever replaced them did not
        // collide.
        EXPECT_EQ(copy.execAndGet("SELECT count(*) FROM pending_session_shares_v1").getInt(), 2);
        EXPECT_EQ(copy.execAndGet("SELECT count(*) FROM server_auth_session_table").getInt(), 1);
        EXPECT_EQ(copy.execAndGet("SELECT user_id FROM server_auth_session_table").getString(),
                  "user_legacy");
    }

    // SQL shows live rows only, while deleted text can linger in free pages of the file. The byte
    // search covers those too.
    const std::string bytes = readWhole(copyPath());
    for (const char *secret :
         {"legacy-access-Q7f3a1", "legacy-refresh-Q9c2b4", "legacy-recorder-Q4d1e7",
          "legacy-signing-Q8e5f2", "legacy-guest-Q3a9c6", "share-token-Q1a2b3",
          "share-token-Q4c5d6", "inflight-secret-Q0z9y8"})
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
    for (const char *suffix : {"-journal", "-wal"})
        EXPECT_FALSE(std::filesystem::exists(copyPath() + suffix)) << suffix;
    // The live file keeps its values.
    SQLite::Database live(path(), SQLite::OPEN_READONLY);
    EXPECT_EQ(live.execAndGet("SELECT count(*) FROM pending_session_shares_v1 WHERE token ="
                              " 'share-token-Q1a2b3'")
                  .getInt(),
              1);
}

TEST_F(DatabaseShareCopyTest, AnExistingTargetOrAMissingSourceFailsAndLeavesNothing)
{
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the copy is tried.
        std::ofstream(copyPath()) << "mine";
    }
    EXPECT_FALSE(runTask(writeDatabaseShareCopy(path(), copyPath())).ok());
    EXPECT_EQ(readWhole(copyPath()), "mine");

    const std::string other = m_dir.filePath("other.sqlite").toStdString();
    EXPECT_FALSE(
        runTask(writeDatabaseShareCopy(m_dir.filePath("absent.sqlite").toStdString(), other)).ok());
    // The result alone would not reveal a failed copy that had already created its target.
    EXPECT_FALSE(std::filesystem::exists(other));
}
