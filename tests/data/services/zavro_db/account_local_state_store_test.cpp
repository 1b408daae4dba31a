/*
 * Checks what the store keeps on the device about an account: the parked marker, the owner and the
 * playback epoch as settings rows, leftover organisation documents, entity visibility, and the
 * wipe of user data. The tests run on a temporary database with an in-memory secure store and a
 * fake media deleter, and often read or plant rows by plain SQL to see past the store's own
 * decoding. The wipe tests build on the same fixture but first fill the schema's tables and the
 * secure store. They then pin the order of the wipe: media first, then the rows together, and the
 * secrets last.
 */
#include "data/services/zavro_db/account_local_state_store.h"

#include "core/log/log_hub.h"
#include "core/platform/in_memory_secure_store.h"
#include "data/services/zavro_db/dao/guest_live_ref_dao.h"
#include "data/services/zavro_db/dao/server_dao.h"
#include "data/services/zavro_db/schema/zavro_schema.h"
#include "tests/data/services/zavro_db/dao/dao_test_db.h"

#include <map>

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

// Stands in for the removal of media files. A call is counted even when it fails, and a set
// failure is returned on each call until the test resets it.
class FakeMediaDeleter final : public SegmentMediaDeleter
{
public:
    QCoro::Task<Result<void>> deleteAllMedia() override
    {
        ++calls;
        if (failure)
            co_return *failure;
        co_return Result<void>();
    }

    int calls = 0;
    std::optional<Failure> failure;
};

// Collects only warnings logged under the store's own key, so messages from DAOs or the database
// cannot disturb an exact comparison.
struct WarningObserver : LogObserver
{
    std::vector<std::string> warnings;
    void onRecord(const LogRecord &record) override
    {
        if (record.level == LogLevel::Warning && record.key == "AccountLocalStateStore")
            warnings.push_back(record.message);
    }
};

class AccountLocalStateStoreTest : public test::DaoTestDb
{
protected:
    // The log hub is shared by the whole process, so TearDown has to take the observer out again
    // or the next test would still report to this one. A derived SetUp must call this one to get
    // warnings recorded.
    void SetUp() override { LogHub::instance().setObserver(m_log); }
    void TearDown() override { LogHub::instance().setObserver(nullptr); }

    // Builds a new store over the same database, media deleter and secure store, so one instance
    // reads what another wrote. In runTask(store().x()) the temporary lives to the end of the full
    // expression, which covers the whole run of the task.
    AccountLocalStateStore store() { return AccountLocalStateStore(*m_db, m_media, m_secure); }

    void exec(std::string sql, SqlArgs args = {})
    {
        // A failed ASSERT in a helper ends the helper, not the test: the failure is recorded and
        // the caller goes on.
        ASSERT_TRUE(runTask(m_db->customStatement(std::move(sql), std::move(args))).ok());
    }

    void setSetting(const std::string &key, const std::string &value)
    {
        // Writes past the store, which lets a test plant text the store itself would not write,
        // such as a broken marker.
        exec("INSERT OR REPLACE INTO user_settings (key, value) VALUES (?, ?)", {key, value});
    }

    std::optional<std::string> setting(const std::string &key)
    {
        const auto found =
            runTask(m_db->customSelect("SELECT value FROM user_settings WHERE key = ?", {key}));
        // No row gives nullopt, which stays distinct from a row holding an empty string.
        if (found->empty())
            return std::nullopt;
        return std::get<std::string>(found->front().values()[0]);
    }

    // Without an orgId the document is a local one (org_id is NULL), and with one it belongs to an
    // organisation's cloud. A deleted document keeps its row and only has is_deleted set to 1.
    void addDocument(const std::string &id, std::optional<std::string> orgId,
                     std::optional<std::string> title, bool deleted = false)
    {
        // Binds a missing value as SQL NULL and not as "", because the tests tell an untitled
        // document from one with an empty title.
        const auto nullable = [](const std::optional<std::string> &text) {
            return text ? SqlValue{*text} : SqlValue{SqlNull{}};
        };
        exec("INSERT INTO documents (id, type, crdt_state, org_id, created_hlc, updated_hlc, "
             "is_deleted, title) VALUES (?, 'entity', '{}', ?, 'h1', 'h1', ?, ?)",
             {id, nullable(orgId), std::int64_t{deleted ? 1 : 0}, nullable(title)});
    }

    std::size_t count(std::string_view table)
    {
        return rows("SELECT * FROM " + quoteSqlIdentifier(table)).size();
    }

    FakeMediaDeleter m_media;
    InMemorySecureStore m_secure;
    std::shared_ptr<WarningObserver> m_log = std::make_shared<WarningObserver>();
};

TEST_F(AccountLocalStateStoreTest, TheParkedMarkerIsStoredCompactAndReadBack)
{
    auto accounts = store();
    const ParkedAccount anna{"user_1", "anna@example.org", 4};
    ASSERT_TRUE(runTask(accounts.writeParkedAccount(anna)).ok());
    // Compares the raw text, so key order, key names and the lack of spaces are part of the stored
    // format. A change here affects markers already saved on devices.
    EXPECT_EQ(setting("account_parked_unsynced_v1"),
              R"({"user_id":"user_1","account_label":"anna@example.org","unsynced_changes":4})");
    EXPECT_EQ(runTask(accounts.readParkedAccount()).value(), anna);
    ASSERT_TRUE(runTask(accounts.clearParkedAccount()).ok());
    EXPECT_EQ(runTask(accounts.readParkedAccount()).value(), std::nullopt);
    EXPECT_TRUE(m_log->warnings.empty());
}

TEST_F(AccountLocalStateStoreTest, MarkersDecodeOrCountAsAbsentWithAWarning)
{
    struct Case
    {
        const char *stored;
        std::optional<ParkedAccount> expected;
    };
    // user_id must be a string. The other two fields may be missing or null and then read as ""
    // and 0, but a value of the wrong type makes the whole marker count as absent instead of
    // falling back field by field.
    const Case cases[] = {
        {R"({"user_id":"u1","account_label":"A","unsynced_changes":3})",
         ParkedAccount{"u1", "A", 3}},
        {R"({"user_id":"u1"})", ParkedAccount{"u1", "", 0}},
        {R"({"user_id":"u1","account_label":null,"unsynced_changes":null})",
         ParkedAccount{"u1", "", 0}},
        {R"({"account_label":"A","unsynced_changes":3})", std::nullopt}, // no user
        {R"({"user_id":7})", std::nullopt},
        {R"({"user_id":"u1","unsynced_changes":2.0})", std::nullopt}, // a real is no count
        {R"({"user_id":"u1","unsynced_changes":"2"})", std::nullopt},
        {R"({"user_id":"u1","account_label":5})", std::nullopt},
        {R"(["u1"])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    auto accounts = store();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // The observer collects across cases, so it is emptied before each one to compare exactly
        // one warning or none.
        m_log->warnings.clear();
        setSetting("account_parked_unsynced_v1", c.stored);
        const auto read = runTask(accounts.readParkedAccount());
        // An unreadable marker is not an error for the caller: the read succeeds and its value is
        // nullopt.
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.value(), c.expected);
        const std::vector<std::string> warned{"unreadable parked-account marker ignored"};
        EXPECT_EQ(m_log->warnings, c.expected ? std::vector<std::string>{} : warned);
        // An unreadable marker is left as it is.
        EXPECT_EQ(setting("account_parked_unsynced_v1"), c.stored);
    }
}

TEST_F(AccountLocalStateStoreTest, TheParkedWatchPassesChangesOnlyOnce)
{
    auto accounts = store();
    std::vector<std::optional<ParkedAccount>> seen;
    auto subscription = accounts.watchParkedAccount().listen(
        [&](const std::optional<ParkedAccount> &account) { seen.push_back(account); });
    // Waits for the first value before writing. Otherwise the initial "none" could be overtaken by
    // the first marker and the expected sequence would not hold.
    ASSERT_TRUE(runUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0], std::nullopt);

    const ParkedAccount parked{"u1", "Anna", 2};
    ASSERT_TRUE(runTask(accounts.writeParkedAccount(parked)).ok());
    ASSERT_TRUE(runUntil([&] { return seen.size() == 2; }));
    // The same marker again and an unrelated key: nothing new to pass on.
    ASSERT_TRUE(runTask(accounts.writeParkedAccount(parked)).ok());
    // The owner lives in the same user_settings table, so this write touches the table the watch
    // depends on without changing the marker.
    ASSERT_TRUE(runTask(accounts.writeOwnerUserId("u1")).ok());
    ParkedAccount moreChanges = parked;
    moreChanges.unsyncedChanges = 3;
    ASSERT_TRUE(runTask(accounts.writeParkedAccount(moreChanges)).ok());
    // Clearing right after the write could merge the two changes into one emission, so the test
    // first sees the new marker arrive.
    ASSERT_TRUE(runUntil([&] { return seen.back() == moreChanges; }));
    ASSERT_TRUE(runTask(accounts.clearParkedAccount()).ok());
    ASSERT_TRUE(runUntil([&] { return seen.back() == std::nullopt; }));

    const std::vector<std::optional<ParkedAccount>> expected{std::nullopt, parked, moreChanges,
                                                             std::nullopt};
    // Five writes give three emissions after the initial one: the repeated marker and the owner
    // add none. Comparing the full list also catches a duplicate that arrived between the waits.
    EXPECT_EQ(seen, expected);
}

TEST_F(AccountLocalStateStoreTest, OwnerIsNoneUntilWrittenAndAfterClearing)
{
    auto accounts = store();
    EXPECT_EQ(runTask(accounts.readOwnerUserId()).value(), std::nullopt);
    ASSERT_TRUE(runTask(accounts.writeOwnerUserId("u1")).ok());
    // A second write replaces the owner; the store does not refuse to change it.
    ASSERT_TRUE(runTask(accounts.writeOwnerUserId("u2")).ok());
    EXPECT_EQ(runTask(accounts.readOwnerUserId()).value(), "u2");
    ASSERT_TRUE(runTask(accounts.clearOwnerUserId()).ok());
    EXPECT_EQ(runTask(accounts.readOwnerUserId()).value(), std::nullopt);
}

TEST_F(AccountLocalStateStoreTest, TheEpochReadsAsAnIntegerOrZeroAndRaisesByOne)
{
    struct Case
    {
        std::optional<std::string> stored;
        std::int64_t read;
    };
    // The whole text has to be an integer: "7x" reads as 0, not 7, and "3.5" as 0, not 3.
    const Case cases[] = {
        {std::nullopt, 0}, {"abc", 0}, {"", 0}, {"3.5", 0}, {"7x", 0}, {"41", 41},
    };
    auto accounts = store();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.value_or("<no row>"));
        // Removes the row the previous case left behind, without which the "<no row>" case would
        // depend on its place in the list.
        exec("DELETE FROM user_settings");
        if (c.stored)
            setSetting("playback_account_epoch_v1", *c.stored);
        EXPECT_EQ(runTask(accounts.readPlaybackAccountEpoch()).value(), c.read);
        // The raise starts from the value as read, so "abc" becomes 1 and "41" becomes 42, and the
        // unreadable text is overwritten.
        EXPECT_EQ(runTask(accounts.incrementPlaybackAccountEpoch()).value(), c.read + 1);
        EXPECT_EQ(setting("playback_account_epoch_v1"), std::to_string(c.read + 1));
    }
}

TEST_F(AccountLocalStateStoreTest, OverlappingEpochRaisesReturnDistinctValues)
{
    auto accounts = store();
    // Both raises exist before either is waited for. If reading and writing were separate steps
    // they could both read 0 and both return 1.
    auto first = accounts.incrementPlaybackAccountEpoch();
    auto second = accounts.incrementPlaybackAccountEpoch();
    const auto a = runTask(std::move(first));
    const auto b = runTask(std::move(second));
    ASSERT_TRUE(a.ok() && b.ok());
    // The set leaves open which call gets which value; only that 1 and 2 are handed out once each
    // matters.
    EXPECT_EQ(std::set<std::int64_t>({*a, *b}), (std::set<std::int64_t>{1, 2}));
    EXPECT_EQ(runTask(accounts.readPlaybackAccountEpoch()).value(), 2);
}

TEST_F(AccountLocalStateStoreTest, ResidueIsADocumentOfAnOrganisation)
{
    auto accounts = store();
    EXPECT_FALSE(runTask(accounts.hasCloudAccountResidue()).value());
    addDocument("local_1", std::nullopt, "Local");
    // A deleted local document is no residue either: the organisation decides, not the deletion
    // mark.
    addDocument("local_2", std::nullopt, std::nullopt, true);
    EXPECT_FALSE(runTask(accounts.hasCloudAccountResidue()).value());
    addDocument("cloud_1", "org_1", "Cloud");
    EXPECT_TRUE(runTask(accounts.hasCloudAccountResidue()).value());
}

TEST_F(AccountLocalStateStoreTest, RevealMarksOnlyUndecidedLiveEntitiesVisible)
{
    addDocument("team_new", "org_1", "Team New");
    addDocument("team_untitled", "org_1", std::nullopt);
    addDocument("team_hidden", "org_1", "Hidden Team");
    addDocument("team_deleted", "org_1", "Gone", true);
    // The two equal timestamps make the first_seen_at = decided_at column of the query below yield
    // 1 for this row too.
    exec("INSERT INTO entity_visibility_v1 VALUES ('team_hidden', 'hidden', "
         "'2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', NULL, 'Hidden Team')");

    // Of the six ids only two gain a row. The empty id and team_missing have no document,
    // team_deleted is marked deleted, and team_hidden already carries a decision that a reveal
    // must not overturn.
    ASSERT_TRUE(
        runTask(store().revealAuthenticatedEntities({"", "team_new", "team_untitled", "team_hidden",
                                                     "team_missing", "team_deleted"}))
            .ok());

    // The time of the reveal is not predictable, so the query compares the two stamps with each
    // other. A 1 means the entity was first seen and decided at the same moment.
    const auto stored = rows("SELECT entity_id, status, display_name_cache, "
                             "first_seen_at = decided_at FROM entity_visibility_v1 "
                             "ORDER BY entity_id");
    std::vector<std::vector<SqlValue>> values;
    for (const auto &row : stored)
        values.push_back(row.values());
    // ORDER BY entity_id fixes the order of these rows. The untitled team is cached under "" and
    // not NULL.
    const std::vector<std::vector<SqlValue>> expected{
        {std::string("team_hidden"), std::string("hidden"), std::string("Hidden Team"),
         std::int64_t{1}},
        {std::string("team_new"), std::string("visible"), std::string("Team New"), std::int64_t{1}},
        {std::string("team_untitled"), std::string("visible"), std::string(""), std::int64_t{1}},
    };
    EXPECT_EQ(values, expected);
}

TEST_F(AccountLocalStateStoreTest, AFailedRevealStoresNothing)
{
    addDocument("team_a", "org_1", "A");
    addDocument("team_b", "org_1", "B");
    // The trigger lets team_a through and refuses team_b. ABORT by itself undoes only the failing
    // statement, so the empty table at the end shows that the whole reveal stands or falls
    // together.
    exec("CREATE TEMP TRIGGER refuse_b BEFORE INSERT ON entity_visibility_v1 "
         "WHEN NEW.entity_id = 'team_b' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(runTask(store().revealAuthenticatedEntities({"team_a", "team_b"})).ok());
    EXPECT_EQ(count("entity_visibility_v1"), 0u);
}

// The wipe works on a database where every table holds rows, secrets included.
class AccountWipeTest : public AccountLocalStateStoreTest
{
protected:
    // The base SetUp comes first to register the log observer. The three tables that
    // fillEveryTable() skips are then filled by the DAOs and setSetting(), which put usable
    // sessions, secrets and keys in place where made-up values would not do.
    void SetUp() override
    {
        AccountLocalStateStoreTest::SetUp();
        fillEveryTable();
        ServerDao sessions(*m_db, m_secure);
        ServerAuthSessionTableCompanion session;
        session.userId = std::string("user_1");
        session.token = std::string("access-1");
        session.refreshToken = std::string("refresh-1");
        session.userData = std::string("{}");
        ASSERT_TRUE(runTask(sessions.replaceSession(session)).ok());
        // Going through the DAO stores the guest key in the secure store under a name built from
        // the three ids below, which gives the wipe a third secret to remove.
        GuestLiveRefDao guests(*m_db, m_secure);
        DbGuestLiveRef guest{.ownSessionId = "s1",
                             .boxMdns = "box-b.local",
                             .boxSessionId = "bs1",
                             .guestKey = "guest-key-1",
                             .wifiSsid = "Away",
                             .createdAt = DbDateTime::utc(DbInstant{}),
                             .lastSeenAt = DbDateTime::utc(DbInstant{})};
        ASSERT_TRUE(runTask(guests.upsert(guest)).ok());

        for (const auto &[key, value] : m_keptSettings)
            setSetting(key, value);
        // The two secret families: the store holds the secret, the row only points at it.
        for (const char *key : {"recorder_token_box_1", "share_signing_key_org_1"}) {
            // The row's value is empty, so the wipe has to find the secret by the row's key.
            setSetting(key, "");
            ASSERT_TRUE(runTask(m_secure.write(key, std::string("secret-of-") + key)).ok());
        }
        // A secret under a key that differs from recorder_token_ by one character. It would be
        // lost if the prefix were matched with LIKE and an unescaped "_".
        ASSERT_TRUE(runTask(m_secure.write("recorderXtoken_box_2", "kept")).ok());
    }

    // One row in each table the schema has, the values made up from the column kinds.
    void fillEveryTable()
    {
        // Walks the schema itself, so a table added later gets its row without a change here, and
        // the checks on userScopedTables stay meaningful for it.
        for (const TableDefinition *table : allTables()) {
            const std::string_view name = table->name;
            if (name == "user_settings" || name == "server_auth_session_table" ||
                name == "guest_live_refs_v1")
                continue;
            std::string columns;
            std::string marks;
            SqlArgs args;
            for (const auto &column : table->columns) {
                // SQLite assigns this column. Skipping it before the three lists grow keeps
                // columns, marks and args in step. The string_view compares the text, not the
                // pointers.
                if (column.constraint && std::string_view(column.constraint) == autoincrementKey)
                    continue;
                columns += (columns.empty() ? "" : ", ") + quoteSqlIdentifier(column.name);
                marks += marks.empty() ? "?" : ", ?";
                // Integer and boolean columns get 1, reals 1.5, dates a fixed UTC text and other
                // text "v". A table with an integer and a text column is thus filled by VALUES (?,
                // ?) with 1 and "v".
                switch (column.kind) {
                case ColumnKind::Integer:
                case ColumnKind::Boolean: args.emplace_back(std::int64_t{1}); break;
                case ColumnKind::Real: args.emplace_back(1.5); break;
                case ColumnKind::DateTime:
                    args.emplace_back(std::string("2024-01-01T00:00:00.000Z"));
                    break;
                case ColumnKind::Text: args.emplace_back(std::string("v")); break;
                }
            }
            // The insert is checked inside exec(), so the trace is what names the table when one
            // refuses the made-up values.
            SCOPED_TRACE(std::string(name));
            exec("INSERT INTO " + quoteSqlIdentifier(name) + " (" + columns + ") VALUES (" + marks +
                     ")",
                 args);
        }
    }

    // Returns the settings as a map to compare in one go, which shows both a row that should have
    // gone and one that should have stayed.
    std::map<std::string, std::string> storedSettings()
    {
        std::map<std::string, std::string> settings;
        for (const auto &row : rows("SELECT key, value FROM user_settings"))
            settings[std::get<std::string>(row.values()[0])] =
                std::get<std::string>(row.values()[1]);
        return settings;
    }

    // These settings outlive a wipe: the parked marker, the data owner and the epoch describe the
    // device's account history, and the recorder URL is no secret. Their text must come back
    // unchanged.
    const std::map<std::string, std::string> m_keptSettings{
        {"account_parked_unsynced_v1",
         R"({"user_id":"u0","account_label":"","unsynced_changes":1})"},
        {"account_data_owner_user_id_v1", "user_1"},
        {"playback_account_epoch_v1", "3"},
        {"recorder_last_url_v1", "http://box.local"},
        // Neither is in a secret family: "_" is no wildcard, and case counts.
        {"recorderXtoken_box_2", "kept"},
        {"RECORDER_TOKEN_BOX_3", "kept"},
    };
};

TEST_F(AccountWipeTest, EmptiesTheUserScopedTablesAndTheirSecretsAndKeepsTheRest)
{
    // One row in each table beforehand, so that the zero counted afterwards comes from the wipe
    // and not from a table that was empty from the start.
    for (const auto table : AccountLocalStateStore::userScopedTables)
        ASSERT_EQ(count(table), 1u) << table;
    const auto secretsBefore = m_secure.values();

    ASSERT_TRUE(runTask(store().wipeUserScopedData()).ok());

    EXPECT_EQ(m_media.calls, 1);
    for (const auto table : AccountLocalStateStore::userScopedTables)
        EXPECT_EQ(count(table), 0u) << table;
    for (const auto table : {"server_auth_session_table", "hlc_state", "sport_mode_specs_v1"})
        EXPECT_EQ(count(table), 1u) << table;
    // Equality with the kept settings also shows that the rows of both secret families are gone.
    EXPECT_EQ(storedSettings(), m_keptSettings);

    // The expected state is the earlier content minus three keys, so a secret removed by mistake
    // fails the comparison as much as one left behind.
    std::map<std::string, std::string> secretsAfter = secretsBefore;
    secretsAfter.erase("recorder_token_box_1");
    secretsAfter.erase("share_signing_key_org_1");
    secretsAfter.erase(GuestLiveRefDao::secureKeyName("s1", "box-b.local", "bs1"));
    // Erasing a key that is not in the map does nothing and says nothing. The difference of
    // exactly 3 proves that the three secrets existed before the wipe.
    ASSERT_EQ(secretsAfter.size(), secretsBefore.size() - 3);
    EXPECT_EQ(m_secure.values(), secretsAfter);
    // The sign-in survives with both its tokens.
    const auto session = runTask(ServerDao(*m_db, m_secure).getSession());
    ASSERT_TRUE(session.ok() && session->has_value());
    // Reads the session back through the DAO, since a surviving row alone would not show that its
    // tokens can still be loaded.
    EXPECT_EQ((*session)->token, "access-1");
    EXPECT_EQ((*session)->refreshToken, "refresh-1");
}

TEST_F(AccountWipeTest, EveryLiveQueryOnAWipedTableEmitsEmpty)
{
    // The sizes start at 0, the same value the wipe should lead to. The wait for 1 in each query
    // is therefore needed: without it the last check could pass before a single query had
    // reported.
    std::vector<std::size_t> sizes(AccountLocalStateStore::userScopedTables.size(), 0);
    std::vector<Subscription> subscriptions;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string table(AccountLocalStateStore::userScopedTables[i]);
        subscriptions.push_back(
            m_db->watchRows("SELECT * FROM " + quoteSqlIdentifier(table), {}, {table})
                .listen(
                    [&sizes, i](const std::vector<SqlRow> &found) { sizes[i] = found.size(); }));
    }
    ASSERT_TRUE(runUntil([&] { return std::ranges::count(sizes, 1u) == std::ssize(sizes); }));

    ASSERT_TRUE(runTask(store().wipeUserScopedData()).ok());
    EXPECT_TRUE(runUntil([&] { return std::ranges::count(sizes, 0u) == std::ssize(sizes); }));
}

TEST_F(AccountWipeTest, AFailureBeforeOrDuringTheDeletesKeepsEveryRowAndSecret)
{
    struct Case
    {
        const char *name;
        bool mediaFails;
        bool statementFails;
    };
    // Both cases run on the same filled database. That works only because a failed wipe leaves
    // everything in place, and because the end of the loop removes the cause of the failure.
    for (const Case c : {Case{"media", true, false}, Case{"statement", false, true}}) {
        SCOPED_TRACE(c.name);
        if (c.mediaFails)
            m_media.failure = Failure::unknown("disk busy");
        if (c.statementFails)
            exec("CREATE TEMP TRIGGER refuse_documents BEFORE DELETE ON documents "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const auto secretsBefore = m_secure.values();
        EXPECT_FALSE(runTask(store().wipeUserScopedData()).ok());

        for (const auto table : AccountLocalStateStore::userScopedTables)
            EXPECT_EQ(count(table), 1u) << table;
        EXPECT_EQ(storedSettings().count("recorder_token_box_1"), 1u);
        // Secrets cannot be rolled back with the database, so none may be removed until the
        // deletes have held.
        EXPECT_EQ(m_secure.values(), secretsBefore);
        m_media.failure.reset();
        if (c.statementFails)
            exec("DROP TRIGGER temp.refuse_documents");
    }
}

TEST_F(AccountWipeTest, ASecretTheStoreKeepsIsReportedAfterTheRowsAreGone)
{
    // Set only now, because SetUp still had to write its secrets. From here the store refuses, and
    // the wipe meets this after its database part.
    m_secure.failWritesWith(Failure::unknown("keychain locked"));
    // The wipe reports the failure but does not bring the rows back: the user's data is gone even
    // when the keychain is locked, and the caller learns that a secret stayed.
    EXPECT_FALSE(runTask(store().wipeUserScopedData()).ok());
    for (const auto table : AccountLocalStateStore::userScopedTables)
        EXPECT_EQ(count(table), 0u) << table;
    EXPECT_EQ(storedSettings().count("recorder_token_box_1"), 0u);
}

} // namespace
