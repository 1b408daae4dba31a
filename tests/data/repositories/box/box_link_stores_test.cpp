/*
 * Exercises the small persistent stores behind a box link against a database file in a temporary
 * directory and an in-memory secure store. The fixture owns both backends, so a test can drop a
 * store, or replace the whole database handle, and build new stores over the same data to stand in
 * for a restart. The stores hand back tasks, which runTask drives to their result, and the tests
 * then look past the store at the raw setting rows or secret values. Failures come in through the
 * secure store, which can be told to refuse reads or writes.
 */
#include "data/repositories/box/box_wire_models.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/repositories/box/recorder_last_url_store.h"
#include "data/repositories/box/recording_repo.h"
#include "data/repositories/box/trusted_recorder_store.h"

#include "core/platform/in_memory_secure_store.h"
#include "data/services/zavro_db/dao/recording_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/box/guest_box_registry.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace zavro;
using zavro::test::runTask;
using namespace std::chrono_literals;

namespace {

class BoxLinkStoresTest : public testing::Test
{
protected:
    std::string path() const { return m_dir.filePath("zavro_db.sqlite").toStdString(); }
    // The new handle is opened before the old one is released. Tests build new stores after this
    // call, because the handle the earlier ones were given is gone.
    void reopen() { m_db = std::make_unique<ZavroDb>(path(), appSchemaMigration()); }
    // Counts the rows straight from the table, so it sees what a store left behind rather than
    // what it reports. A failed query returns 0 but also fails the test, so an expected 0 cannot
    // pass by accident.
    std::size_t settingRows(const std::string &key)
    {
        auto rows =
            runTask(m_db->customSelect("SELECT key FROM user_settings WHERE key = ?", {key}));
        EXPECT_TRUE(rows.ok());
        return rows.ok() ? rows.value().size() : 0;
    }

    // Declared before m_db, whose initialiser calls path(). Destruction runs the other way round,
    // so the database is released before its directory is removed.
    QTemporaryDir m_dir;
    InMemorySecureStore m_secrets;
    std::unique_ptr<ZavroDb> m_db = std::make_unique<ZavroDb>(path(), appSchemaMigration());
};

// Two recordings that differ only in id tell an overwritten entry from a kept one. The duration is
// no whole number of seconds, so a value cut to seconds would come back different.
BoxRecording recording(const char *uuid, std::optional<std::string> session,
                       std::optional<std::string> team, std::int64_t id = 1)
{
    BoxRecording r;
    r.id = id;
    r.uuid = uuid;
    r.type = BoxRecordingType::Live;
    r.cameraId = 2;
    r.startTime = std::chrono::system_clock::time_point{1709287200000ms};
    r.sessionId = std::move(session);
    r.entityId = std::move(team);
    r.latency = 250ms;
    r.duration = 12346ms;
    r.cameraName = "Tribune";
    r.videoFormat = "h264";
    return r;
}

} // namespace

TEST_F(BoxLinkStoresTest, ALegacyTokenRowMovesIntoTheSecureStoreOnFirstRead)
{
    ASSERT_TRUE(runTask(m_db->customStatement(
                            "INSERT INTO user_settings (key, value) VALUES (?, ?)",
                            {std::string("recorder_token_box-1"), std::string("legacy-tok")}))
                    .ok());
    RecorderAdminTokenStore store(*m_db, m_secrets);
    const auto token = runTask(store.getToken("box-1"));
    ASSERT_TRUE(token.ok());
    EXPECT_EQ(token.value(), std::optional<std::string>("legacy-tok"));
    // The move takes the row away as well as copying it, so the token ends up in one place, under
    // the same key.
    EXPECT_EQ(settingRows("recorder_token_box-1"), 0u);
    EXPECT_EQ(m_secrets.values().at("recorder_token_box-1"), "legacy-tok");

    // Removing a token that was not stored succeeds. After box-1 is removed no legacy row is left
    // for the next read to bring the token back from.
    EXPECT_TRUE(runTask(store.removeToken("box-2")).ok());
    ASSERT_TRUE(runTask(store.removeToken("box-1")).ok());
    EXPECT_EQ(runTask(store.getToken("box-1")).value(), std::nullopt);
}

TEST_F(BoxLinkStoresTest, ALegacyRowStaysWhenTheSecureStoreRefusesTheMove)
{
    ASSERT_TRUE(runTask(m_db->customStatement(
                            "INSERT INTO user_settings (key, value) VALUES (?, ?)",
                            {std::string("recorder_token_box-1"), std::string("legacy-tok")}))
                    .ok());
    // The write fails in the middle of the move. The row may go only after the secret is stored,
    // otherwise a locked keychain would lose the token for good; here the read fails and the row
    // stays for a later attempt.
    m_secrets.failWritesWith(Failure::unknown("keychain locked"));
    RecorderAdminTokenStore store(*m_db, m_secrets);
    EXPECT_FALSE(runTask(store.getToken("box-1")).ok());
    EXPECT_EQ(settingRows("recorder_token_box-1"), 1u);
}

TEST_F(BoxLinkStoresTest, AdminTokensAreKnownAgainAfterARestart)
{
    const auto insertSetting = [&](const std::string &key, const std::string &value) {
        ASSERT_TRUE(
            runTask(m_db->customStatement("INSERT INTO user_settings (key, value) VALUES (?, ?)",
                                          {key, value}))
                .ok());
    };
    {
        RecorderAdminTokenStore first(*m_db, m_secrets);
        ASSERT_TRUE(runTask(first.storeToken("box-stored", "tok-1")).ok());
        ASSERT_TRUE(runTask(first.storeToken("box-removed", "tok-2")).ok());
        ASSERT_TRUE(runTask(first.removeToken("box-removed")).ok());
    }
    // A row an earlier installation left, one the move at open blanked after moving its token,
    // and one it blanked whose token is gone from the secure store.
    insertSetting("recorder_token_box-legacy", "tok-3");
    insertSetting("recorder_token_box-moved", "");
    ASSERT_TRUE(runTask(m_secrets.write("recorder_token_box-moved", "tok-4")).ok());
    insertSetting("recorder_token_box-lost", "");
    reopen();

    RecorderAdminTokenStore store(*m_db, m_secrets);
    // hasKnownToken answers without a task, from what this store object has learnt so far. Before
    // load() that is nothing, even for a token that is stored.
    for (const char *id : {"box-stored", "box-removed", "box-legacy", "box-moved", "box-lost"})
        EXPECT_FALSE(store.hasKnownToken(id)) << id;
    ASSERT_TRUE(runTask(store.load()).ok());
    struct Case
    {
        const char *id;
        bool known;
    };
    for (const auto &c :
         {Case{"box-stored", true}, Case{"box-removed", false}, Case{"box-legacy", true},
          Case{"box-moved", true}, Case{"box-lost", false}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(store.hasKnownToken(c.id), c.known);
    }
    // A blanked row marks a moved token and is not an empty token: the read gives nothing, and no
    // empty secret is written for it.
    EXPECT_EQ(runTask(store.getToken("box-lost")).value(), std::nullopt);
    EXPECT_EQ(m_secrets.values().count("recorder_token_box-lost"), 0u);

    // When secrets cannot be read, load() fails instead of reporting that there are no tokens.
    m_secrets.failReadsWith(Failure::unknown("keychain locked"));
    RecorderAdminTokenStore locked(*m_db, m_secrets);
    EXPECT_FALSE(runTask(locked.load()).ok());
}

TEST_F(BoxLinkStoresTest, EveryStoreRefusesRecorderIdsOutsideTheNodeIdPattern)
{
    RecorderAdminTokenStore tokens(*m_db, m_secrets);
    TrustedRecorderStore trust(m_secrets);
    const std::string control = std::string("box") + char(7);
    // An empty id, a path step, a percent sign, 129 characters and a control character. The ids
    // become part of storage keys, so they are checked before anything is written, which the empty
    // secure store at the end confirms.
    for (const std::string &id :
         {std::string(), std::string("../x"), std::string("a%"), std::string(129, 'a'), control}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(runTask(tokens.getToken(id)).failure().kind(), FailureKind::Validation);
        EXPECT_FALSE(runTask(tokens.storeToken(id, "tok")).ok());
        EXPECT_FALSE(runTask(trust.pin(id, {})).ok());
    }
    EXPECT_TRUE(m_secrets.values().empty());
}

TEST_F(BoxLinkStoresTest, LastUrlRoundTripsAndAnEmptyTextReadsAsNothing)
{
    RecorderLastUrlStore store(*m_db);
    EXPECT_EQ(runTask(store.read()).value(), std::nullopt);
    ASSERT_TRUE(runTask(store.write("http://192.168.8.20:8080")).ok());
    reopen();
    RecorderLastUrlStore reopened(*m_db);
    EXPECT_EQ(runTask(reopened.read()).value(),
              std::optional<std::string>("http://192.168.8.20:8080"));
    // An empty text is accepted on write but reads as no URL. Only the clear() below is checked to
    // leave no row.
    ASSERT_TRUE(runTask(reopened.write("")).ok());
    EXPECT_EQ(runTask(reopened.read()).value(), std::nullopt);
    ASSERT_TRUE(runTask(reopened.clear()).ok());
    EXPECT_EQ(settingRows(RecorderLastUrlStore::key), 0u);
}

TEST_F(BoxLinkStoresTest, RecordingsCacheKeepsTheLaterOfOneUuidAndOnlyRecordingsOfATeamsSession)
{
    RecordingDao dao(*m_db);
    RecordingRepo repo(dao);
    // Of four recordings one survives: the second r1 (id 2) replaces the first (id 1), r2 has no
    // team and r3 has no session.
    ASSERT_TRUE(
        runTask(repo.saveRecordings({recording("r1", "s1", "t1", 1), recording("r1", "s1", "t1", 2),
                                     recording("r2", "s1", std::nullopt),
                                     recording("r3", std::nullopt, "t1")}))
            .ok());
    const auto all = runTask(repo.getAllRecordings());
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.value().size(), 1u);
    EXPECT_EQ(all.value().front(), recording("r1", "s1", "t1", 2));

    ASSERT_TRUE(runTask(repo.deleteRecording("r1")).ok());
    EXPECT_TRUE(runTask(repo.getAllRecordings()).value().empty());
}

TEST_F(BoxLinkStoresTest, ARowThatNoLongerDecodesFailsTheReadAsUnknown)
{
    RecordingDao dao(*m_db);
    RecordingRepo repo(dao);
    // Written through the DAO because the repository encodes typed recordings and could not
    // produce this type text. One row that does not decode fails the whole read rather than being
    // skipped.
    ASSERT_TRUE(runTask(dao.upsertAll({RecordingTableCompanion::insert(
                            "t1", "s1", "r1", R"({"uuid":"r1","type":"paused"})")}))
                    .ok());
    const auto all = runTask(repo.getAllRecordings());
    ASSERT_FALSE(all.ok());
    EXPECT_EQ(all.failure().kind(), FailureKind::Unknown);
}

TEST_F(BoxLinkStoresTest, TrustSurvivesARestartAndRefusesBorrowedGuestBoxes)
{
    GuestBoxRegistry guests;
    guests.remember("guest-box");
    const TrustedRecorder record{RecorderVerification::Pairing, "http://192.168.8.20",
                                 "en0=192.168.8.20"};
    {
        // The registry is passed by pointer and has to outlive both stores, so it is declared
        // ahead of them.
        TrustedRecorderStore store(m_secrets, &guests);
        ASSERT_TRUE(runTask(store.pin("box-1", record)).ok());
        ASSERT_TRUE(runTask(store.pin("box-2", {})).ok());
        EXPECT_FALSE(runTask(store.pin("guest-box", record)).ok());
        EXPECT_FALSE(store.confirmsRecorder("guest-box"));
        ASSERT_TRUE(runTask(store.unpin("box-2")).ok());
    }
    TrustedRecorderStore reloaded(m_secrets, &guests);
    // A fresh store trusts nothing until load() has read the pins back.
    EXPECT_FALSE(reloaded.isPinned("box-1"));
    ASSERT_TRUE(runTask(reloaded.load()).ok());
    EXPECT_TRUE(reloaded.confirmsRecorder("box-1"));
    EXPECT_EQ(reloaded.pinned("box-1"), std::optional(record));
    EXPECT_FALSE(reloaded.isPinned("box-2"));
    EXPECT_EQ(m_secrets.values().count("trusted_recorder_box-2"), 0u);
}

TEST_F(BoxLinkStoresTest, AFailedPinTrustsNothing)
{
    TrustedRecorderStore store(m_secrets);
    m_secrets.failWritesWith(Failure::unknown("keychain locked"));
    // The pin counts in memory only once it is stored; otherwise this run would trust a box that
    // the next start does not know.
    EXPECT_FALSE(runTask(store.pin("box-1", {})).ok());
    EXPECT_FALSE(store.isPinned("box-1"));
}
