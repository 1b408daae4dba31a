/*
 * Runs the evictor against a real database and real files and checks which sessions go, in what
 * order, how many bytes are reported and when it gives up. A test lays out sessions with
 * candidate(), which writes files, an origin row and state rows, then calls evictUntilFree() with
 * a byte count. The evictor works on the fixture's origins() and states() and calls back into the
 * fixture for deletion, the playing check and the time. The returned EvictionResult is then
 * compared along with what is left on disk and in the tables. The last test checks the end tag
 * rule on plain text.
 */
#include "data/services/download/download_evictor_impl.h"

#include "data/services/download/download_state_repository_impl.h"
#include "data/services/zavro_db/dao/download_origin_dao.h"
#include "domain/features/downloads/open_session_players.h"
#include "tests/data/services/download/download_copies.h"
#include "tests/data/services/zavro_db/dao/dao_test_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

using namespace zavro;
using namespace zavro::test;
namespace fs = std::filesystem;

namespace {

/// How one video of a candidate lies on disk.
enum class Copy {
    /// Legacy, closed playlist.
    Final,
    /// Legacy, the recording still runs (no end tag).
    Growing,
    /// Legacy segments without a local playlist.
    NoPlaylist,
    // A closed copy in the media server's tree. It ignores the `bytes` of candidate() and adds 376
    // to the freed sum.
    V2Complete,
    // The same tree, but the copy is not complete, which protects its whole session.
    V2Growing,
    /// Rows only.
    Nothing,
};

/// The evictor over the real database, a temporary download folder and a deletion that does
/// what the engine's does to files, rows and origins.
class DownloadEvictorTest : public DaoTestDb
{
protected:
    // The file helpers, the repository and the evictor all get this one path, so they look at the
    // same tree.
    fs::path root() const { return fs::path(m_dir.path().toStdString()) / "media_downloads"; }

    /// An automatic, completely downloaded session marked at `markedAt`, with one video per
    /// copy; a legacy video holds `bytes` of segments.
    void candidate(const std::string &sessionId, std::int64_t markedAt,
                   const std::vector<std::pair<std::string, Copy>> &videos,
                   std::int64_t bytes = 1000, DownloadOrigin origin = DownloadOrigin::Auto)
    {
        SessionDownloadProgress progress;
        progress.sessionId = sessionId;
        for (const auto &[mediaId, copy] : videos) {
            MediaDownloadProgress media;
            media.mediaId = mediaId;
            media.status = DownloadStatus::Completed;
            // The rows claim far more than the disk holds: only measured bytes may count.
            media.bytesDownloaded = 999999;
            progress.media.push_back(media);
            write(mediaId, copy, bytes);
        }
        // The origin has to be recorded before persist(): persist() gives a session without an
        // origin a manual one, and an existing origin is kept. In the other order an Auto
        // candidate would turn manual and never be evicted.
        ASSERT_TRUE(runTask(origins().recordOrigin(origin, sessionId)).ok());
        ASSERT_TRUE(runTask(states().persist(progress)).ok());
        // The mark time is set by hand because it decides the eviction order, so the tests do not
        // depend on how fast the rows were written.
        ASSERT_TRUE(runTask(m_db->customStatement(
                                "UPDATE download_origin_v1 SET marked_at = ? WHERE session_id = ?",
                                {markedAt, sessionId}))
                        .ok());
    }

    void write(const std::string &mediaId, Copy copy, std::int64_t bytes)
    {
        // One media entry without an end tag; the cases below add the line that closes the
        // playlist or only looks as if it did. The text does not count as freed: a copy with 5000
        // segment bytes yields exactly 5000.
        const std::string playlist = "#EXTM3U\n#EXTINF:2.0,\nseg0.ts\n";
        const auto segmentBytes = std::size_t(bytes);
        switch (copy) {
        case Copy::Final:
            // The blanks after the tag are deliberate: a line still closes the playlist when only
            // white space follows the tag.
            writeLegacyCopy(root(), mediaId, 1, segmentBytes, playlist + "#EXT-X-ENDLIST  \n");
            break;
        case Copy::Growing:
            // The tag inside another line does not close the playlist.
            writeLegacyCopy(root(), mediaId, 1, segmentBytes, playlist + "#X #EXT-X-ENDLIST\n");
            break;
        case Copy::NoPlaylist:
            writeLegacyCopy(root(), mediaId, 1, segmentBytes, std::nullopt);
            break;
        case Copy::V2Complete:
        case Copy::V2Growing: writeV2Copy(root(), mediaId, copy == Copy::V2Complete); break;
        case Copy::Nothing: break;
        }
    }

    DownloadOriginDao &origins()
    {
        // Built on first use and then kept, so the setup, the deletion and the evictor share one
        // object.
        if (!m_origins)
            m_origins = std::make_unique<DownloadOriginDao>(*m_db);
        return *m_origins;
    }
    DownloadStateRepositoryImpl &states()
    {
        if (!m_states)
            m_states = std::make_unique<DownloadStateRepositoryImpl>(*m_db, root());
        return *m_states;
    }

    DownloadEvictorImpl &evictor()
    {
        // Built on first use from the fixture's state. A test with several cases resets m_evictor
        // so that each case starts with a new evictor.
        if (!m_evictor)
            m_evictor = std::make_unique<DownloadEvictorImpl>(DownloadEvictorImpl::Dependencies{
                .origins = origins(),
                .rows = states(),
                .deleteSession = [this](std::string id) { return deleteSession(std::move(id)); },
                .openPlayers = m_players,
                .isPrimaryTrackActive =
                    [this](const std::string &mediaId) { return m_playing.count(mediaId) > 0; },
                .downloadRoot = root(),
                .clock =
                    [] {
                        // A fixed time, 4242 ms after the epoch, which makes the evictedAt stamp
                        // predictable.
                        return std::chrono::system_clock::time_point(
                            std::chrono::milliseconds(4242));
                    }});
        return *m_evictor;
    }

    /// The engine's routine as far as the evictor can see it: the files of the rows' videos,
    /// the rows and the origin go.
    QCoro::Task<Result<void>> deleteSession(std::string sessionId)
    {
        // Noted before the failure check, so m_deleted lists attempts, including those that fail,
        // and not just successes.
        m_deleted.push_back(sessionId);
        if (m_failing.count(sessionId))
            co_return Failure::unknown("Permission denied");
        // The ids must be read before removeSession(), since the rows are the only link from the
        // session to its folders. A video may lie in either tree, so both places are removed;
        // remove_all() accepts a path that does not exist.
        auto ids = co_await states().mediaIdsOfSession(sessionId);
        for (const auto &id : ids.value()) {
            fs::remove_all(root() / id);
            fs::remove_all(v2TrackDir(root(), id));
        }
        co_await states().removeSession(sessionId);
        co_await origins().deleteForSession(sessionId);
        // A player may open while the deletion runs; the next candidate must see it.
        if (m_onDelete)
            m_onDelete();
        co_return Result<void>{};
    }

    // Gives nullopt when the session has no origin row, which is how a test tells a cleaned
    // session from a stamped one.
    std::optional<DbDownloadOrigin> origin(const std::string &sessionId)
    {
        return runTask(origins().findBySession(sessionId)).value();
    }

    std::unique_ptr<DownloadOriginDao> m_origins;
    std::unique_ptr<DownloadStateRepositoryImpl> m_states;
    OpenSessionPlayers m_players;
    std::set<std::string> m_playing;
    std::set<std::string> m_failing;
    std::vector<std::string> m_deleted;
    std::function<void()> m_onDelete;
    // Declared last and therefore destroyed first, while the players, the sets and the
    // repositories used by its callbacks still exist.
    std::unique_ptr<DownloadEvictorImpl> m_evictor;
};

} // namespace

TEST_F(DownloadEvictorTest, EvictsTheOldestUnprotectedSessionsCountingOnlyTheBytesOnDisk)
{
    struct Case
    {
        const char *name;
        std::int64_t required;
        std::vector<std::string> evicted;
        std::int64_t freed;
        // True when the candidates ran out before `required` bytes were free.
        bool insufficient;
    };
    // "old" holds 5000 bytes. A request for 10 is met by it alone, while 5001 is one byte short,
    // so "young" goes too and adds 376 for its v2 copy and 1000 for its legacy copy.
    const Case cases[] = {
        // Nothing read or deleted for less than a byte.
        {"zero", 0, {}, 0, false},
        {"negative", -5, {}, 0, false},
        // The loop stops at the first candidate met once enough is free: one large old session
        // may free far more than required.
        {"one large", 10, {"old"}, 5000, false},
        {"both", 5001, {"old", "young"}, 5000 + 376 + 1000, false},
        {"more than there is", 1000000, {"old", "young"}, 5000 + 376 + 1000, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_deleted.clear();
        m_evictor.reset();
        // Both tables and the folder are emptied, because the pinned session and the stamped
        // origins of evicted ones outlive a case.
        ASSERT_TRUE(runTask(m_db->customStatement("DELETE FROM download_origin_v1")).ok());
        ASSERT_TRUE(runTask(m_db->customStatement("DELETE FROM download_state_v2")).ok());
        fs::remove_all(root());
        // Created before "old" although it is younger, so the expected order can only come from
        // the mark time.
        candidate("young", 300, {{"y1", Copy::V2Complete}, {"y2", Copy::NoPlaylist}});
        candidate("old", 100, {{"o1", Copy::Final}}, 5000);
        // The oldest mark of all, but a manual origin keeps it out of the candidates even when the
        // request cannot be met.
        candidate("pinned", 50, {{"p1", Copy::Final}}, 1000, DownloadOrigin::Manual);

        const auto result = runTask(evictor().evictUntilFree(c.required));
        EXPECT_EQ(result, (EvictionResult{c.evicted, c.freed, c.insufficient}));
        EXPECT_EQ(m_deleted, c.evicted);
        for (const auto &id : c.evicted) {
            // deleteSession() removes the origin row, so a row found here was written after the
            // deletion, with its origin kept and the time of the eviction added.
            const auto stamped = origin(id);
            ASSERT_TRUE(stamped) << id;
            EXPECT_EQ(stamped->origin, "auto");
            EXPECT_EQ(stamped->evictedAt, std::optional<std::int64_t>{4242});
        }
        EXPECT_TRUE(fs::exists(root() / "p1"));
    }
}

TEST_F(DownloadEvictorTest, SkipsEveryProtectedCandidateAndTriesTheNext)
{
    struct Case
    {
        const char *name;
        // The copy of the second video, a2. The first one, a1, is always closed and idle, so each
        // case shows that one protected video protects the whole session.
        Copy copy;
        bool held = false;
        bool playing = false;
        bool deleteFails = false;
    };
    const Case cases[] = {
        {"held open by a workspace", Copy::Final, true},
        {"its video plays", Copy::Final, false, true},
        {"legacy playlist without end tag", Copy::Growing},
        {"v2 copy not complete", Copy::V2Growing},
        {"its deletion fails", Copy::Final, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_deleted.clear();
        m_playing.clear();
        m_failing.clear();
        m_evictor.reset();
        ASSERT_TRUE(runTask(m_db->customStatement("DELETE FROM download_origin_v1")).ok());
        ASSERT_TRUE(runTask(m_db->customStatement("DELETE FROM download_state_v2")).ok());
        fs::remove_all(root());
        candidate("first", 100, {{"a1", Copy::Final}, {"a2", c.copy}});
        candidate("second", 200, {{"b1", Copy::Final}});
        // Lives for one pass of the loop, so the hold on "first" is released before the next case
        // starts.
        std::optional<OpenSessionPlayerHold> hold;
        if (c.held)
            hold.emplace(m_players.hold("first"));
        if (c.playing)
            m_playing.insert("a2");
        if (c.deleteFails)
            m_failing.insert("first");

        const auto result = runTask(evictor().evictUntilFree(1));
        // "first" is older and is looked at first, yet the 1000 bytes come from "second" alone. A
        // failed deletion adds nothing to the sum and does not end the run.
        EXPECT_EQ(result, (EvictionResult{{"second"}, 1000, false}));
        EXPECT_TRUE(fs::exists(root() / "a1"));
        const auto kept = origin("first");
        ASSERT_TRUE(kept);
        // No stamp is written for a session that was skipped or whose deletion failed.
        EXPECT_EQ(kept->evictedAt, std::nullopt);
    }
}

TEST_F(DownloadEvictorTest, APlayerOpenedDuringAnEvictionProtectsTheNextCandidate)
{
    candidate("first", 100, {{"a1", Copy::Final}});
    candidate("second", 200, {{"b1", Copy::Final}});
    std::optional<OpenSessionPlayerHold> hold;
    // Runs inside the deletion of "first", after the evictor was built and started. Protection
    // must therefore be checked just before each candidate; a check made once at the start would
    // miss this hold.
    m_onDelete = [&] { hold.emplace(m_players.hold("second")); };

    const auto result = runTask(evictor().evictUntilFree(5000));
    // "first" frees 1000 of the 5000 bytes and "second" is now held, so the run ends short.
    EXPECT_EQ(result, (EvictionResult{{"first"}, 1000, true}));
    EXPECT_TRUE(fs::exists(root() / "b1"));
}

TEST_F(DownloadEvictorTest, ACandidateWithNothingOnDiskIsCleanedAndNeverCounted)
{
    candidate("empty", 100, {{"e1", Copy::Nothing}});
    candidate("full", 200, {{"f1", Copy::Final}});

    const auto result = runTask(evictor().evictUntilFree(1));
    // "empty" measures 0 bytes: it is deleted but not reported, and the search goes on to "full"
    // for the one byte required.
    EXPECT_EQ(result, (EvictionResult{{"full"}, 1000, false}));
    EXPECT_EQ(m_deleted, (std::vector<std::string>{"empty", "full"}));
    // Its rows went, so it is no candidate again.
    EXPECT_EQ(runTask(states().mediaIdsOfSession("empty")).value(), std::vector<std::string>{});
    EXPECT_EQ(origin("empty"), std::nullopt);
}

TEST_F(DownloadEvictorTest, WithoutCandidatesNothingIsFreed)
{
    // Only a manual download, and an automatic one still downloading.
    candidate("pinned", 100, {{"p1", Copy::Final}}, 1000, DownloadOrigin::Manual);
    candidate("running", 200, {{"r1", Copy::Final}});
    // candidate() writes completed rows, so the status is changed afterwards; a single unfinished
    // video is enough to rule the session out.
    ASSERT_TRUE(
        runTask(m_db->customStatement(
                    "UPDATE download_state_v2 SET status = 'downloading' WHERE media_id = ?",
                    {std::string("r1")}))
            .ok());

    EXPECT_EQ(runTask(evictor().evictUntilFree(1)), (EvictionResult{{}, 0, true}));
    EXPECT_TRUE(m_deleted.empty());
}

TEST(DownloadEvictorPlaylist, IsFinalOnlyWithALineThatIsTheEndTag)
{
    struct Case
    {
        const char *text;
        bool final;
    };
    // The tag may be followed by white space, a carriage return or further lines, and needs no
    // final line break. A blank before it, a longer word or lower case letters do not count.
    const Case cases[] = {
        {"#EXTM3U\n#EXT-X-ENDLIST\n", true},     {"#EXTM3U\n#EXT-X-ENDLIST", true},
        {"#EXTM3U\r\n#EXT-X-ENDLIST\r\n", true}, {"#EXT-X-ENDLIST \t\n#EXTINF:2,\n", true},
        {"#EXTM3U\n #EXT-X-ENDLIST\n", false},   {"#EXTM3U\n#EXT-X-ENDLISTX\n", false},
        {"#EXTM3U\n#ext-x-endlist\n", false},    {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DownloadEvictorImpl::isFinalPlaylist(c.text), c.final);
    }
}
