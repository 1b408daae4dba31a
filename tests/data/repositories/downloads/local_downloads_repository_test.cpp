/*
 * Runs the downloads repository over copies written to a temporary folder and checks what it
 * lists, sizes and deletes. Session documents enter through a stream for the listing and through a
 * map for lookups by id, while a fake status service holds the marks for segments and sessions.
 * The fixture builds the repository on first use, together with the downloader and engine it works
 * with. Results arrive through the event loop, so tests wait for a condition and then run further
 * turns to show that nothing else follows.
 */
#include "data/repositories/downloads/local_downloads_repository_impl.h"

#include "data/services/download/segment_downloader.h"
#include "data/services/media_cache/media_cache_repository_impl.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/downloads/session_download_engine.h"
#include "tests/data/services/download/download_copies.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_download_status_service.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <map>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

/// Session documents the test hands out through one stream.
class SessionDocuments final : public DocumentRepository
{
public:
    // Writing documents is refused, so a repository call that tried it would get a failure back.
    QCoro::Task<Result<void>> upsertDocument(CrdtDocument) override
    {
        co_return Failure::unsupportedOperation();
    }
    // An unknown id is a success without a document, not a failure. Deleting the session "gone"
    // relies on that.
    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(std::string id) override
    {
        const auto found = byId.find(id);
        if (found == byId.end())
            co_return std::optional<CrdtDocument>{};
        co_return std::optional<CrdtDocument>{found->second};
    }
    Stream<std::optional<CrdtDocument>> watchDocument(std::string) override { return {}; }
    Stream<std::vector<CrdtDocument>>
    watchDocumentsByType(std::string type, std::optional<std::string>, bool) override
    {
        // Asking for another document type fails the test, although the stream is still returned.
        EXPECT_EQ(type, "session");
        return lists.stream();
    }
    Stream<std::vector<CrdtDocument>> watchDocumentsByParent(std::string,
                                                             std::optional<std::string>) override
    {
        return {};
    }

    // Feeds watchAll(). Documents added here are not found by getDocument(), which reads the map
    // below.
    StreamController<std::vector<CrdtDocument>> lists;
    std::map<std::string, CrdtDocument> byId;
};

// A title or start that is not given leaves its field out altogether, while an empty title is
// written as an empty field. The listing test expects both kinds of untitled session to show their
// id.
CrdtDocument downloadSession(const std::string &id, const std::vector<std::string> &videos,
                             std::optional<std::string> title = std::nullopt,
                             std::optional<std::string> start = std::nullopt)
{
    DocumentBuilder builder(id, "session");
    if (title)
        builder.field("title", *title);
    if (start)
        builder.field("scheduledStart", *start).field("scheduledStartFormat", "utc");
    for (const auto &video : videos)
        builder.video(video, {{"id", video}});
    return builder.build();
}

std::chrono::system_clock::time_point utc(std::int64_t millis)
{
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(millis));
}

/// The repository over a temporary download folder, fake marks and the real playlist reader,
/// with an engine for the deletions.
class LocalDownloadsRepositoryTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The repository and the engine go before the downloader they work with, which stays until
    // repository() replaces it. The deletion test also calls this between its rounds to force a
    // new repository.
    void TearDown() override
    {
        m_repository.reset();
        m_engine.reset();
    }

    fs::path root() const { return fs::path(m_dir.path().toStdString()) / "media_downloads"; }

    /// A legacy copy of `segments` segments of `bytes` each, with its local playlist, whose
    /// segments the status service knows as downloaded.
    void legacy(const std::string &media, int segments, bool closed, std::size_t bytes = 188)
    {
        // The files and the marks are written together, so a fresh copy agrees with its status.
        // Tests then change one side to make a copy incomplete.
        writeLegacyCopy(root(), media, segments, bytes, legacyPlaylist(segments, closed));
        for (int i = 0; i < segments; ++i)
            m_status.downloaded[media].insert("seg" + std::to_string(i) + ".ts");
    }
    // Sets no marks in the status service, unlike legacy(), so a v2 copy has to be judged by what
    // is on disk.
    void v2(const std::string &track, bool complete) { writeV2Copy(root(), track, complete); }

    // Built on the first call and returned unchanged afterwards. The revision flag therefore
    // matters only on the call that builds it, and a test that wants the other setting has to call
    // TearDown() first.
    LocalDownloadsRepositoryImpl &repository(bool withRevision = true)
    {
        if (!m_repository) {
            SegmentDownloaderOptions options;
            options.downloadRoot = root();
            m_downloader = std::make_unique<SegmentDownloader>(std::move(options));
            // The engine works with the same downloader and status service as the repository, so
            // its deletions show in the files and marks the tests read.
            m_engine = std::make_shared<SessionDownloadEngine>(SessionDownloadEngine::Dependencies{
                .downloader = *m_downloader, .statusService = &m_status});
            m_repository = std::make_unique<LocalDownloadsRepositoryImpl>(
                LocalDownloadsRepositoryImpl::Dependencies{
                    .documents = m_documents,
                    .status = m_status,
                    .materializer = m_materializer,
                    .downloader = *m_downloader,
                    .downloadRoot = root(),
                    .engine = [this] { return m_engine; },
                    .cacheRevision = withRevision ? &m_revision : nullptr});
        }
        return *m_repository;
    }

    /// Every list `watchAll` gave while `documents` were offered one after the other.
    std::vector<std::vector<LocalSessionEntry>>
    listsFor(const std::vector<std::vector<CrdtDocument>> &documents, std::size_t expected)
    {
        std::vector<std::vector<LocalSessionEntry>> lists;
        auto subscription = repository().watchAll().listen(
            [&lists](const std::vector<LocalSessionEntry> &list) { lists.push_back(list); });
        // No events are processed between the additions, so several lists can be waiting at once.
        for (const auto &list : documents)
            m_documents.lists.add(list);
        // Running out of time is reported but does not stop the helper, so callers have to check
        // the number of lists before they read one.
        EXPECT_TRUE(runUntil([&] { return lists.size() >= expected; }));
        // A few more turns: nothing else may arrive.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return lists;
    }

    // The repository is declared last and so destroyed first, ahead of everything it was given to
    // work with.
    QTemporaryDir m_dir;
    SessionDocuments m_documents;
    FakeDownloadStatusService m_status;
    CrdtMaterializer m_materializer;
    MediaCacheRepositoryImpl m_revision{1ms};
    std::unique_ptr<SegmentDownloader> m_downloader;
    std::shared_ptr<SessionDownloadEngine> m_engine;
    std::unique_ptr<LocalDownloadsRepositoryImpl> m_repository;
};

} // namespace

TEST_F(LocalDownloadsRepositoryTest, ListsTheSessionsWhoseVideosAreOnDiskWithTheirCompleteness)
{
    legacy("done", 2, true);
    legacy("live", 2, false);
    // Both segments are downloaded, but the second is marked invalid. The copy still counts with
    // its full 376 bytes and is listed as incomplete.
    legacy("damaged", 2, true);
    m_status.invalid["damaged"] = {"seg1.ts"};
    // The file lies on disk while its mark is taken away, so the session keeps its 188 bytes but
    // is not complete.
    legacy("short", 1, true);
    m_status.downloaded["short"].erase("seg0.ts");
    v2("track-done", true);
    v2("track-live", false);
    // A folder with a segment that no document names as a video. A session whose own id is "stray"
    // must not pick it up.
    writeDownloadFile(root() / "stray" / "hlsHevc" / "seg0.ts", std::string(188, '\x47'));

    struct Case
    {
        const char *why;
        CrdtDocument document;
        /// None: not listed.
        std::optional<LocalSessionEntry> entry;
    };
    // The recording time when a session has no start. It is 2024-03-01 10:00 UTC, so a start one
    // day later is this plus 86'400'000, and 1 February lies 29 days before it because 2024 is a
    // leap year.
    const std::int64_t created = DocumentBuilder::createdMillis;
    // A legacy segment has 188 bytes, so two give 376, and each v2 copy here counts 376 too, which
    // makes 752 for the mixed session. One incomplete video makes its whole session incomplete. A
    // video that is not on disk adds neither to the count nor to the bytes, and a session with
    // none on disk is left out.
    const Case cases[] = {
        {"a closed legacy copy with every segment", downloadSession("s-done", {"done"}, "Final"),
         LocalSessionEntry{"s-done", "Final", utc(created), 1, 376, true}},
        {"a complete v2 video and a legacy one whose playlist is open",
         downloadSession("s-mixed", {"track-done", "live"}, std::nullopt, "2024-03-02T10:00:00Z"),
         LocalSessionEntry{"s-mixed", "s-mixed", utc(created + 86'400'000), 2, 752, false}},
        {"one segment fails the check",
         downloadSession("s-damaged", {"damaged"}, "", "2024-03-01T09:00:00Z"),
         LocalSessionEntry{"s-damaged", "s-damaged", utc(created - 3'600'000), 1, 376, false}},
        {"a listed segment is missing",
         downloadSession("s-short", {"short"}, "Short", "2024-02-01T10:00:00Z"),
         LocalSessionEntry{"s-short", "Short", utc(created - 29LL * 86'400'000), 1, 188, false}},
        {"an unfinished v2 copy and a video that is not on disk",
         downloadSession("s-v2live", {"track-live", "absent"}, "Live", "2024-01-01T10:00:00Z"),
         LocalSessionEntry{"s-v2live", "Live", utc(1'704'103'200'000), 1, 376, false}},
        {"no video is on disk", downloadSession("s-absent", {"absent"}), std::nullopt},
        {"no video entry at all, although a folder has its name", downloadSession("stray", {}),
         std::nullopt},
    };
    std::vector<CrdtDocument> documents;
    std::vector<LocalSessionEntry> expected;
    for (const auto &c : cases) {
        documents.push_back(c.document);
        if (c.entry)
            expected.push_back(*c.entry);
    }
    // Newest recording first, as the repository lists them. The times all differ, so the order is
    // unambiguous: s-mixed, s-done, s-damaged, s-short, s-v2live.
    std::sort(expected.begin(), expected.end(),
              [](const auto &a, const auto &b) { return a.recordedAt > b.recordedAt; });

    const auto lists = listsFor({documents}, 1);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists.front(), expected);
    // The comparison above already covers the whole list. This pass names the case whose session
    // is wrongly listed or left out.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto found =
            std::find_if(lists.front().begin(), lists.front().end(),
                         [&](const auto &e) { return e.sessionId == c.document.id; });
        EXPECT_EQ(found != lists.front().end(), c.entry.has_value());
    }
}

// The same copy serves the sessions "a", "b" and "c", so the lists differ in their session ids
// alone. "d" has no video and never shows up.
TEST_F(LocalDownloadsRepositoryTest, ABuildDropsTheListsOlderThanTheNewestWaitingOne)
{
    legacy("m1", 1, true);
    const auto first = std::vector<CrdtDocument>{downloadSession("a", {"m1"})};
    const auto stale = std::vector<CrdtDocument>{downloadSession("b", {"m1"})};
    const auto newest =
        std::vector<CrdtDocument>{downloadSession("c", {"m1"}), downloadSession("d", {})};

    // The second and third lists arrive while the first is still walking the disk: its check of
    // the copy's segments is held until both are there.
    std::vector<std::vector<LocalSessionEntry>> lists;
    auto subscription = repository().watchAll().listen(
        [&lists](const std::vector<LocalSessionEntry> &list) { lists.push_back(list); });
    // Has to be set before the first list is added, otherwise its walk could finish before the
    // others arrive.
    m_status.holdListings = true;
    m_documents.lists.add(first);
    // Waiting here makes sure the first list is already being built. If all three were still
    // waiting, the first could be dropped as well.
    ASSERT_TRUE(runUntil([&] { return m_status.heldListings() > 0; }));
    m_documents.lists.add(stale);
    // "b" is now waiting behind the build of "a", and this list takes its place.
    m_documents.lists.add(newest);
    m_status.releaseListings();
    EXPECT_TRUE(runUntil([&] { return lists.size() >= 2; }));
    // A few more turns: nothing else may arrive.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Exactly two lists: the build that was under way is still delivered, then the newest. A third
    // would mean that "b" was built too.
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(lists[0].size(), 1u);
    EXPECT_EQ(lists[0].front().sessionId, "a");
    ASSERT_EQ(lists[1].size(), 1u);
    EXPECT_EQ(lists[1].front().sessionId, "c");
}

TEST_F(LocalDownloadsRepositoryTest, AVideoHasLocalDataOnlyWithSegmentBytes)
{
    legacy("with-segments", 1, true);
    // A folder with a playlist but no segments, which must not pass for local data.
    legacy("playlist-only", 0, true);
    v2("track", true);
    const std::pair<const char *, bool> cases[] = {
        {"with-segments", true}, {"playlist-only", false}, {"track", true}, {"unknown", false}};
    for (const auto &[media, expected] : cases) {
        SCOPED_TRACE(media);
        EXPECT_EQ(runTask(repository().hasLocalData(media)), expected);
    }
    // One legacy segment of 188 bytes and the v2 copy with 376. The playlist without segments adds
    // nothing.
    EXPECT_EQ(runTask(repository().getTotalCacheBytes()).value(), 188 + 376);
}

TEST_F(LocalDownloadsRepositoryTest, DeletionsGoThroughTheEngineAndBumpTheRevisionWhenItExists)
{
    // Without a counter first: a bump still on its way from the other run cannot show there.
    for (const bool withRevision : {false, true}) {
        SCOPED_TRACE(withRevision);
        // Drops the repository of the round before, so that the call below builds one with this
        // round's revision setting.
        TearDown();
        // Copies an older version left: no state row names them, only the documents do.
        legacy("m1", 1, true);
        legacy("m2", 1, true);
        legacy("other", 1, true);
        // The document links the session to "m1" and "m2". "other" is named by no document, so
        // deleting a session must leave it alone.
        m_documents.byId["s1"] = downloadSession("s1", {"m1", "m2"});
        m_status.decisions["s1"] = true;
        m_status.decisions["gone"] = true;
        std::vector<std::int64_t> revisions;
        auto subscription = m_revision.watchRevision().listen(
            [&revisions](std::int64_t revision) { revisions.push_back(revision); });
        // Taken after subscribing, so a value delivered on subscription is not mistaken for a
        // bump.
        const auto before = revisions.size();
        auto &local = repository(withRevision);

        ASSERT_TRUE(runTask(local.deleteSession("s1")).ok());
        EXPECT_FALSE(fs::exists(root() / "m1"));
        EXPECT_FALSE(fs::exists(root() / "m2"));
        EXPECT_TRUE(fs::exists(root() / "other" / "hlsHevc" / "seg0.ts"));
        // A mark that was erased and one that was set to false both count as gone.
        EXPECT_EQ(m_status.decisions.count("s1") ? m_status.decisions["s1"] : false, false);
        // Without a document nothing names a video: the mark goes, the files stay.
        ASSERT_TRUE(runTask(local.deleteSession("gone")).ok());
        EXPECT_TRUE(fs::exists(root() / "other" / "hlsHevc" / "seg0.ts"));
        EXPECT_EQ(m_status.decisions.count("gone") ? m_status.decisions["gone"] : false, false);
        // Clears the whole download folder's copies, including "other", which no session could
        // lead to.
        ASSERT_TRUE(runTask(local.deleteAll()).ok());
        EXPECT_FALSE(fs::exists(root() / "other"));
        if (withRevision) {
            // The bump arrives through the event loop, and several deletions have run by now, so
            // the check asks for at least one new value and not for a fixed number.
            EXPECT_TRUE(runUntil([&] { return revisions.size() > before; }));
        } else {
            // Silence cannot be waited for as a condition, so a fixed number of turns gives an
            // unwanted bump time to arrive.
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            EXPECT_EQ(revisions.size(), before);
        }
    }
}
