/*
 * Checks how download marks, their origins and the per-video state rows are stored, and which
 * media folders are found for a session. The status service writes the user's decision together
 * with an origin, while the state repository writes progress rows and fills in a missing origin.
 * Both work on one database file in a temporary folder, and the tests read the tables back with
 * plain SQL. Triggers that refuse a write show that each operation changes all of its tables or
 * none. The last two tests plant files and check that a video is listed only if it has both a row
 * and segments.
 */
#include "data/services/download/download_state_repository_impl.h"
#include "data/services/download/download_status_service_impl.h"
#include "data/services/media_server/v2/playback_cache_layout.h"
#include "data/services/media_server/v2/segment_cache_metadata.h"
#include "data/services/media_server/v2/segment_cache_metadata_store.h"
#include "data/services/zavro_db/dao/download_origin_dao.h"
#include "data/services/zavro_db/dao/session_settings_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

using namespace zavro;
using zavro::test::runTask;

namespace {

class DownloadMarksTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Reads the first column of the first row as an integer, so it is meant for COUNT queries,
    // which yield a row even over an empty table. A failed query gives -1, which no real count can
    // equal.
    std::int64_t count(const std::string &sql)
    {
        auto rows = runTask(m_db.customSelect(sql));
        EXPECT_TRUE(rows.ok());
        return rows.ok() ? std::get<std::int64_t>(rows.value().front().values().at(0)) : -1;
    }
    // Three outcomes: true, false, or nullopt for a session never decided. A failed read also
    // returns nullopt, but the expectation above it has then already failed the test.
    std::optional<bool> decision(const std::string &session)
    {
        auto got = runTask(m_service.getSessionDownloadDecision(session));
        EXPECT_TRUE(got.ok());
        return got.ok() ? got.value() : std::nullopt;
    }
    // Inserts a finished row directly instead of through persist(), so no origin row appears as a
    // side effect.
    void putState(const std::string &media, const std::string &session)
    {
        DownloadStateTableCompanion row;
        row.mediaId = media;
        row.sessionId = session;
        row.status = std::string("completed");
        row.progress = 1.0;
        row.downloadedBytesInTotalBytes = std::int64_t{4};
        row.downloadedBytes = std::int64_t{4};
        ASSERT_TRUE(
            runTask(m_db.insert(downloadStateTableDescription(), row.toColumns().value())).ok());
    }

    // The order of these members matters: the database file lies in the folder and the service
    // uses the database. Destruction runs the other way, so the database is closed before its
    // folder is removed.
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    DownloadStatusServiceImpl m_service{m_db, m_dir.filePath("media_downloads").toStdString()};
};

} // namespace

TEST_F(DownloadMarksTest, MarkingTwiceKeepsOneRowAndTheFirstOrigin)
{
    ASSERT_TRUE(runTask(m_service.markSessionForDownload("s1", DownloadOrigin::Manual)).ok());
    // The second mark succeeds but does not replace the origin, so a download the user asked for
    // does not become automatic.
    ASSERT_TRUE(runTask(m_service.markSessionForDownload("s1", DownloadOrigin::Auto)).ok());
    EXPECT_EQ(count("SELECT COUNT(*) FROM session_settings_table"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM download_origin_v1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM download_origin_v1 WHERE origin = 'manual'"), 1);
    EXPECT_EQ(decision("s1"), std::optional<bool>{true});
    EXPECT_TRUE(runTask(m_service.isSessionMarkedForDownload("s1")).value());
}

TEST_F(DownloadMarksTest, DecisionsReadTrueFalseOrNone)
{
    struct Case
    {
        const char *name;
        bool mark;
        bool unmark;
        std::optional<bool> decision;
        bool marked;
    };
    // Unmarking only changes a decision that exists: with a mark before it the decision turns from
    // true to false, without one it stays undecided.
    const Case cases[] = {
        {"never decided", false, false, std::nullopt, false},
        {"unmarked without a mark stays undecided", false, true, std::nullopt, false},
        {"marked", true, false, true, true},
        {"marked then unmarked", true, true, false, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Each case gets its own session, s0 to s3, because all of them share one database.
        const std::string session = "s" + std::to_string(n++);
        if (c.mark) {
            ASSERT_TRUE(
                runTask(m_service.markSessionForDownload(session, DownloadOrigin::Auto)).ok());
        }
        if (c.unmark) {
            ASSERT_TRUE(runTask(m_service.unmarkSessionForDownload(session)).ok());
        }
        EXPECT_EQ(decision(session), c.decision) << c.name;
        EXPECT_EQ(runTask(m_service.isSessionMarkedForDownload(session)).value(), c.marked)
            << c.name;
        const auto origin = runTask(DownloadOriginDao(m_db).findBySession(session));
        ASSERT_TRUE(origin.ok());
        // The origin lives only as long as the mark: unmarking deletes it while the settings row
        // stays.
        EXPECT_EQ(origin.value().has_value(), c.mark && !c.unmark) << c.name;
    }
    // Only the two marked sessions have a settings row, and unmarking neither removed one nor
    // created one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM session_settings_table"), 2);
}

TEST_F(DownloadMarksTest, AFailedOriginWriteLeavesBothTablesAsTheyWere)
{
    // Marked before the trigger exists, since the trigger refuses every later origin insert.
    ASSERT_TRUE(runTask(m_service.markSessionForDownload("kept", DownloadOrigin::Manual)).ok());
    // A trigger makes the origin write fail after the settings row was written in the same
    // transaction.
    ASSERT_TRUE(runTask(m_db.customStatement(
                            "CREATE TRIGGER refuse_origin BEFORE INSERT ON download_origin_v1 "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                    .ok());
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open. The settings
    // row is gone only because the service rolls the whole transaction back.
    EXPECT_FALSE(runTask(m_service.markSessionForDownload("new", DownloadOrigin::Auto)).ok());
    EXPECT_EQ(decision("new"), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM session_settings_table"), 1);

    ASSERT_TRUE(runTask(m_db.customStatement(
                            "CREATE TRIGGER refuse_delete BEFORE DELETE ON download_origin_v1 "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                    .ok());
    // The same rule for unmarking: the refused origin delete must also undo the change of the
    // decision, so "kept" still reads true. A row trigger needs a row to fire on, which the first
    // mark provided.
    EXPECT_FALSE(runTask(m_service.unmarkSessionForDownload("kept")).ok());
    EXPECT_EQ(decision("kept"), std::optional<bool>{true});
    EXPECT_EQ(count("SELECT COUNT(*) FROM download_origin_v1"), 1);
}

TEST_F(DownloadMarksTest, ClearingSettingsKeepsOriginsAndRemovingASessionKeepsOthers)
{
    ASSERT_TRUE(runTask(m_service.markSessionForDownload("s1", DownloadOrigin::Manual)).ok());
    putState("m1", "s1");
    putState("m2", "s1");
    putState("m3", "s2");
    // Clearing forgets the decisions altogether, so s1 reads undecided and not false.
    runTask(m_service.clearAllSessionSettings());
    EXPECT_EQ(decision("s1"), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM download_origin_v1"), 1);

    DownloadStateRepositoryImpl states(m_db);
    // Removes both rows of s1 by session id; the row of m3 belongs to s2 and must stay.
    ASSERT_TRUE(runTask(states.removeSession("s1")).ok());
    EXPECT_EQ(count("SELECT COUNT(*) FROM download_state_v2 WHERE session_id = 's1'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM download_state_v2 WHERE session_id = 's2'"), 1);
}

TEST_F(DownloadMarksTest, PersistWritesOneRowPerVideoInPlaceAndRecordsAManualOrigin)
{
    // Builds the progress of one video; the stored progress is doneMs divided by totalMs.
    const auto mediaOf = [](const char *id, std::int64_t totalMs, std::int64_t doneMs,
                            std::int64_t bytes, DownloadStatus status) {
        MediaDownloadProgress m;
        m.mediaId = id;
        m.totalDuration = std::chrono::milliseconds{totalMs};
        m.downloadedDuration = std::chrono::milliseconds{doneMs};
        m.bytesDownloaded = bytes;
        m.status = status;
        return m;
    };
    DownloadStateRepositoryImpl states(m_db);
    SessionDownloadProgress progress;
    progress.sessionId = "s1";
    progress.media = {mediaOf("m1", 120'000, 30'000, 7, DownloadStatus::Downloading),
                      mediaOf("m2", 0, 0, 0, DownloadStatus::Idle)};
    ASSERT_TRUE(runTask(states.persist(progress)).ok());
    // The first entry moves from 30 of 120 seconds to all of them. The second persist() must
    // update the two rows, not add new ones.
    progress.media[0] = mediaOf("m1", 120'000, 120'000, 99, DownloadStatus::Completed);
    ASSERT_TRUE(runTask(states.persist(progress)).ok());

    auto rows = runTask(m_db.select<DbDownloadState>(
        "SELECT * FROM download_state_v2 ORDER BY media_id", {}, DbDownloadState::fromRow));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 2u);
    EXPECT_EQ(rows.value()[0].status, "completed");
    EXPECT_DOUBLE_EQ(rows.value()[0].progress, 1.0);
    EXPECT_EQ(rows.value()[0].downloadedBytes, 99);
    // The byte total is stored as the bytes downloaded so far, so both columns read 99.
    EXPECT_EQ(rows.value()[0].downloadedBytesInTotalBytes, 99);
    EXPECT_EQ(rows.value()[1].status, "idle");
    // The total duration of m2 is zero, and progress is then stored as 0 without a division.
    EXPECT_DOUBLE_EQ(rows.value()[1].progress, 0.0);
    // Nobody marked s1, so persist() itself recorded the manual origin.
    EXPECT_EQ(runTask(DownloadOriginDao(m_db).findBySession("s1")).value()->origin, "manual");

    // An automatic download keeps its origin; an empty progress writes nothing at all.
    ASSERT_TRUE(runTask(m_service.markSessionForDownload("s2", DownloadOrigin::Auto)).ok());
    progress.sessionId = "s2";
    progress.media = {mediaOf("m3", 1000, 250, 1, DownloadStatus::Downloading)};
    ASSERT_TRUE(runTask(states.persist(progress)).ok());
    EXPECT_EQ(runTask(DownloadOriginDao(m_db).findBySession("s2")).value()->origin, "auto");
    // 250 of 1000 ms is 0.25, which a double holds exactly, so the comparison in SQL is reliable.
    EXPECT_EQ(count("SELECT COUNT(*) FROM download_state_v2 WHERE media_id = 'm3' AND "
                    "progress = 0.25"),
              1);
    progress.sessionId = "s3";
    progress.media.clear();
    ASSERT_TRUE(runTask(states.persist(progress)).ok());
    EXPECT_FALSE(runTask(DownloadOriginDao(m_db).findBySession("s3")).value());
}

TEST_F(DownloadMarksTest, AFailedPersistKeepsNoRowAndNoOrigin)
{
    // Refuses a single media id, so the failure can strike after another row of the same call was
    // written.
    ASSERT_TRUE(runTask(m_db.customStatement(
                            "CREATE TRIGGER refuse_state BEFORE INSERT ON download_state_v2 "
                            "WHEN NEW.media_id = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                    .ok());
    SessionDownloadProgress progress;
    progress.sessionId = "s1";
    progress.media.resize(2);
    progress.media[0].mediaId = "good";
    progress.media[1].mediaId = "bad";
    DownloadStateRepositoryImpl states(m_db);
    EXPECT_FALSE(runTask(states.persist(progress)).ok());
    // The row of "good" was acceptable on its own; it is missing because the videos of one
    // persist() share a transaction, and the origin shares it too.
    EXPECT_EQ(count("SELECT COUNT(*) FROM download_state_v2"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM download_origin_v1"), 0);
}

TEST_F(DownloadMarksTest, MediaOfASessionAreTheFormatFoldersOnDiskOfItsRows)
{
    namespace fs = std::filesystem;
    const fs::path root = m_dir.filePath("media_downloads").toStdString();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the repository looks at it.
    const auto plant = [&](const std::string &media, const std::string &format,
                           const std::string &file) {
        fs::create_directories(root / media / format);
        std::ofstream(root / media / format / file) << "x";
    };
    plant("m1", "HlsH264", "s0.ts");
    plant("m1", "hls_h264", "s1.ts"); // another spelling of the same folder counts once
    plant("m1", "HlsHevc", "s0.ts");
    plant("m2", "HlsH264", "playlist-vod.m3u8"); // no segment: nothing to delete
    plant("m2", "HlsHevc", "s0.ts.tmp-1-0");
    plant("m3", "HlsH264", "s0.ts"); // another session's video
    fs::create_directories(root / "m4");
    // A link into the folder of m3. Following it would list the video of another session under m4,
    // so m4 has to stay out of the result.
    fs::create_directory_symlink(root / "m3" / "HlsH264", root / "m4" / "HlsH264");
    // All four ids have rows, yet only m1 has real segments in folders of its own. The id "v2"
    // equals the name of the media server's tree below the root and must not be taken for a video
    // folder.
    for (const auto *media : {"m1", "m2", "m4", "v2"})
        putState(media, "s1");
    putState("m3", "s2");

    DownloadStateRepositoryImpl states(m_db, root);
    const auto media = runTask(states.mediaForSession("s1"));
    ASSERT_TRUE(media.ok());
    EXPECT_EQ(media.value(), (std::vector<MediaFormatKey>{{"m1", "HlsH264"}, {"m1", "HlsHevc"}}));
    EXPECT_TRUE(runTask(states.mediaForSession("nobody")).value().empty());
    // Without a download root there is no disk to look at, so the rows alone yield an empty list
    // and not an error.
    EXPECT_TRUE(runTask(DownloadStateRepositoryImpl(m_db).mediaForSession("s1")).value().empty());
}

TEST_F(DownloadMarksTest, MediaOfASessionIncludeItsVideosInTheMediaServersTree)
{
    namespace fs = std::filesystem;
    const fs::path root = m_dir.filePath("media_downloads").toStdString();
    // One persisted segment of a track in the media server's tree, with its sidecar.
    const auto plantTrack = [&](const std::string &track) {
        const auto file = root / "v2" / "owner" / "3" / encodeTrackId(track) / "0" / "0.ts";
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << std::string(376, '\x47');
        SegmentCacheMetadata sidecar;
        // The key repeats the place in the path, where the last two parts are 0 and 0.ts, and the
        // length below repeats the 376 bytes just written.
        sidecar.key = {track, 0, 0};
        sidecar.length = 376;
        sidecar.sha256 = std::string(64, 'a');
        sidecar.persistenceStatus = SegmentPersistenceStatus::Persistent;
        std::ofstream(SegmentCacheMetadataStore::fileFor(file)) << sidecar.toJson().dump();
    };
    fs::create_directories(root / "m1" / "HlsH264");
    std::ofstream(root / "m1" / "HlsH264" / "s0.ts") << "x";
    plantTrack("m2");
    // Planted exactly like m2, so only its row, which names s2, can keep it out of the result.
    plantTrack("m3"); // another session's video
    putState("m1", "s1");
    putState("m2", "s1");
    putState("m3", "s2");

    DownloadStateRepositoryImpl states(m_db, root);
    const auto media = runTask(states.mediaForSession("s1"));
    ASSERT_TRUE(media.ok()) << media.failure().toString();
    // A legacy video is listed under its folder name, a track of the media server under the fixed
    // format hlsHevcV1.
    EXPECT_EQ(media.value(), (std::vector<MediaFormatKey>{{"m1", "HlsH264"}, {"m2", "hlsHevcV1"}}));
}
