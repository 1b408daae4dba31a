/*
 * Tests the thumbnail cache from the fetch through storage on disk to the removal of purged
 * videos. A fixture puts a SessionThumbnailCache over a FileCache in a temporary folder, with a
 * fake fetcher and a clock the tests move by hand. Tests first script an answer for a key, then
 * read the key and look at the events of the stream, the fetch count and the files on disk.
 * Opening the caches again over the same folder plays a restart. The janitor tests feed session
 * documents through a fake store, and the last test runs the HTTP fetcher against a peer.
 */
#include "app/shared/services/file_cache.h"
#include "app/shared/services/session_thumbnail_cache.h"
#include "app/shared/services/session_thumbnail_cache_janitor.h"
#include "data/services/remote/http_client.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_session_list_store.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <fstream>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// Answers each URL with the bytes the test set, or a failure; counts the fetches. A fetch of
/// a URL marked `held` waits until the test releases it.
class FakeFetcher : public FileFetcher
{
public:
    // Keyed by the full URL. A URL with no entry is answered with NotFound.
    std::map<std::string, Result<QByteArray>> answers;
    std::vector<std::string> fetched;

    QCoro::Task<Result<QByteArray>> fetch(std::string url, Progress progress) override
    {
        // Recorded before the lookup, so failed fetches count as well.
        fetched.push_back(url);
        const auto it = answers.find(url);
        if (it == answers.end())
            co_return Failure::notFound("no such picture");
        // Reports half the size once, and only for a successful answer with a listener: the 5
        // bytes of "first" give 2 of 5.
        if (progress && it->second)
            progress(it->second->size() / 2, it->second->size());
        co_return Result<QByteArray>(it->second);
    }
};

/// The events of one stream until it ends.
struct Collected
{
    std::vector<Result<FileCacheEvent>> events;
    bool done = false;
    // Declared last and so destroyed first: the listener is gone before the events it writes to.
    Subscription subscription;

    // The file if the stream's latest event is one; null when there are no events, or when the
    // latest is a failure or mere progress.
    const FileCacheFile *file() const
    {
        if (events.empty() || !events.back())
            return nullptr;
        return std::get_if<FileCacheFile>(&*events.back());
    }
};

// The callbacks keep a raw pointer to the result, so it lives on the heap, where its address stays
// the same while the owning pointer is moved. The caller must keep the result for as long as it
// wants events.
std::unique_ptr<Collected> collect(Stream<Result<FileCacheEvent>> stream)
{
    auto collected = std::make_unique<Collected>();
    auto *raw = collected.get();
    collected->subscription =
        stream.listen([raw](const Result<FileCacheEvent> &event) { raw->events.push_back(event); },
                      {}, [raw] { raw->done = true; });
    return collected;
}

class SessionThumbnailCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Neither of the two lower folders exists yet, so the cache has to make them before it can
        // store anything.
        m_folder = std::filesystem::path(m_dir.path().toStdString()) / "support" / "image_cache";
        open();
    }
    // Plays a restart: new cache objects over the same folder, which know only what is on disk.
    // The fetcher and the clock stay, so fetch counts run on across it.
    void open()
    {
        m_cache.reset();
        // The clock is read through the fixture, so moving m_now ages entries without waiting.
        m_files = std::make_shared<FileCache>(SessionThumbnailCache::config(m_folder), m_fetcher,
                                              [this] { return m_now; });
        m_cache = std::make_shared<SessionThumbnailCache>(m_files);
    }
    // Reads the key to the end of its stream. The URL is built from the key just as serve() builds
    // it, so a key that was never served ends in a failure.
    std::unique_ptr<Collected> read(const std::string &key)
    {
        auto collected = collect(m_cache->getFileStream("https://cdn.example/" + key, key));
        EXPECT_TRUE(runUntil([&] { return collected->done; }));
        return collected;
    }
    // Sets or replaces the answer for the key. Nothing is cached until it is read.
    void serve(const std::string &key, const char *bytes = "png")
    {
        m_fetcher->answers.insert_or_assign("https://cdn.example/" + key, QByteArray(bytes));
    }
    /// Every entry the test may have stored, and whether it is on disk now.
    std::map<std::string, bool> onDisk(const std::string &videoId) const
    {
        // Looks at the files themselves and not at the cache's index, so a picture that was
        // dropped from the index but left on disk would still show as true.
        std::map<std::string, bool> result;
        for (const char *stage : {"initial", "session_plus_five", "official"}) {
            const auto key = videoId + ":" + stage;
            result[stage] = std::filesystem::exists(m_folder / FileCache::fileNameOf(key));
        }
        return result;
    }

    // Declared before the caches and so removed after them.
    QTemporaryDir m_dir;
    std::filesystem::path m_folder;
    std::chrono::system_clock::time_point m_now{1'765'000'000'000ms};
    std::shared_ptr<FakeFetcher> m_fetcher = std::make_shared<FakeFetcher>();
    std::shared_ptr<FileCache> m_files;
    std::shared_ptr<SessionThumbnailCache> m_cache;
};

} // namespace

TEST_F(SessionThumbnailCacheTest, AFetchedPictureIsServedFromDiskAfterARestart)
{
    serve("v1:initial", "first");
    const auto fresh = read("v1:initial");
    ASSERT_NE(fresh->file(), nullptr);
    EXPECT_FALSE(fresh->file()->fromCache);
    // Progress comes before the file.
    ASSERT_EQ(fresh->events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<FileCacheProgress>(*fresh->events[0]));

    open();
    const auto again = read("v1:initial");
    ASSERT_NE(again->file(), nullptr);
    EXPECT_TRUE(again->file()->fromCache);
    // A hit gives the file alone, with no progress before it, and the count of 1 below shows that
    // the fetcher was not asked again.
    EXPECT_EQ(again->events.size(), 1u);
    EXPECT_EQ(m_fetcher->fetched.size(), 1u);
    QFile file(QString::fromStdString(again->file()->path.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("first"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "thumbnail-cache-index.json"));
}

TEST_F(SessionThumbnailCacheTest, OnlyServingTheOfficialPictureDropsTheSupersededStages)
{
    struct Case
    {
        const char *served;
        bool officialOnDiskFirst; // served from disk rather than fetched
        std::map<std::string, bool> left;
    };
    // In the second case the earlier stages are stored after the official picture, so they are
    // still there when it is read again. That read is a disk hit, and it must drop them just as a
    // fetch does.
    const Case cases[] = {
        {"official", false, {{"initial", false}, {"session_plus_five", false}, {"official", true}}},
        {"official", true, {{"initial", false}, {"session_plus_five", false}, {"official", true}}},
        {"initial", false, {{"initial", true}, {"session_plus_five", true}, {"official", false}}},
        {"session_plus_five",
         false,
         {{"initial", true}, {"session_plus_five", true}, {"official", false}}},
    };
    int n = 0;
    for (const auto &c : cases) {
        // The cases share one cache, so each takes a video id of its own and starts with no
        // pictures.
        const auto video = "video_" + std::to_string(n++);
        SCOPED_TRACE(std::string(c.served) + (c.officialOnDiskFirst ? " from disk" : " fetched"));
        for (const char *stage : {"initial", "session_plus_five", "official"})
            serve(video + ":" + stage);
        if (c.officialOnDiskFirst) {
            // The official picture lands first; the earlier stages arrive after it.
            read(video + ":official");
            read(video + ":initial");
            read(video + ":session_plus_five");
        } else {
            read(video + ":initial");
            read(video + ":session_plus_five");
        }
        // In the last two cases this is the second read of that stage, hence a hit. It must leave
        // both stages in place.
        const auto served = read(video + ":" + c.served);
        ASSERT_NE(served->file(), nullptr);
        // Only the official picture of the fetched cases comes fresh from the network.
        EXPECT_EQ(served->file()->fromCache,
                  c.officialOnDiskFirst || std::string(c.served) != "official");
        EXPECT_EQ(onDisk(video), c.left);
    }
}

TEST_F(SessionThumbnailCacheTest, FilesAreNamedByTheDigestOfTheirKeyNeverByTheKey)
{
    // A key holding path parts (an id from a peer) still lands inside the folder.
    const std::string key = "../../escape/v:official";
    serve(key);
    const auto served = read(key);
    ASSERT_NE(served->file(), nullptr);
    EXPECT_EQ(served->file()->path.parent_path(), m_folder);
    // The key has 23 characters and the file name 64, so the name is not the key.
    EXPECT_EQ(served->file()->path.filename().string().size(), 64u);
    // Used as a path, the key would climb from image_cache over support to the temporary folder
    // and make "escape" there.
    EXPECT_FALSE(std::filesystem::exists(m_folder.parent_path().parent_path() / "escape"));
}

TEST_F(SessionThumbnailCacheTest, AFailedFetchReachesTheListenerAndStoresNothing)
{
    const auto failed = read("v9:official");
    // One event only: the failure comes without any progress before it.
    ASSERT_EQ(failed->events.size(), 1u);
    ASSERT_FALSE(failed->events[0]);
    EXPECT_EQ(failed->events[0].failure().kind(), FailureKind::NotFound);
    EXPECT_EQ(m_files->size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_folder / FileCache::fileNameOf("v9:official")));
}

TEST_F(SessionThumbnailCacheTest, ADamagedIndexStartsAnEmptyCacheAndAMissingFolderIsMadeAgain)
{
    serve("v1:initial");
    read("v1:initial");
    {
        // The inner scope closes the stream, so the cut-off JSON is on disk before the cache opens
        // again.
        std::ofstream index(m_folder / "thumbnail-cache-index.json", std::ios::trunc);
        index << "{\"version\": 1, \"entries\": [";
    }
    open();
    EXPECT_EQ(m_files->size(), 0u);

    // So is an index past its reader's size, here a good one followed by a sparse gibibyte: it is
    // refused without being read.
    read("v1:initial");
    open();
    // Shows that the index just written is good, so the empty cache further down is due to its
    // size alone.
    ASSERT_EQ(m_files->size(), 1u);
    std::filesystem::resize_file(m_folder / "thumbnail-cache-index.json", std::uintmax_t{1} << 30);
    open();
    EXPECT_EQ(m_files->size(), 0u);

    std::filesystem::remove_all(m_folder);
    // The folder vanished under an open cache, so storing this picture has to create it again.
    const auto fetched = read("v1:initial");
    ASSERT_NE(fetched->file(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(fetched->file()->path));
}

TEST_F(SessionThumbnailCacheTest, BeyondTheLimitTheLeastRecentlyUsedEntriesGo)
{
    auto config = SessionThumbnailCache::config(m_folder);
    // Small limits on a cache of the test's own, so three keys are enough to go over.
    config.maxObjects = 2;
    config.stalePeriod = 60s;
    FileCache files(config, m_fetcher, [this] { return m_now; });
    const auto readFrom = [&](const std::string &key) {
        auto collected = collect(files.getFileStream("https://cdn.example/" + key, key));
        EXPECT_TRUE(runUntil([&] { return collected->done; }));
        return collected;
    };
    for (const char *key : {"a", "b", "c"})
        serve(key);
    readFrom("a");
    m_now += 1s;
    readFrom("b");
    m_now += 1s;
    readFrom("a"); // a is used again: b is now the oldest
    m_now += 1s;
    // Last uses are now a at 2 s, b at 1 s and c at 3 s. The third entry exceeds the limit of 2,
    // and b goes, although a was stored earlier.
    readFrom("c");
    EXPECT_TRUE(files.cachedFile("a"));
    EXPECT_FALSE(files.cachedFile("b"));
    EXPECT_TRUE(files.cachedFile("c"));

    // A stale entry is fetched again.
    const auto before = m_fetcher->fetched.size();
    // c was stored 61 s before this, just past the stale period of 60 s.
    m_now += 61s;
    EXPECT_FALSE(readFrom("c")->file()->fromCache);
    EXPECT_EQ(m_fetcher->fetched.size(), before + 1);
}

namespace {

nlohmann::ordered_json thumbnailVideo(const std::string &id, const char *storage)
{
    return {{"id", id}, {"cameraId", "cam"}, {"storageState", storage}};
}

} // namespace

TEST_F(SessionThumbnailCacheTest, TheJanitorRemovesAPurgedVideoOncePerStart)
{
    auto documents = std::make_shared<test::FakeSessionListStore>();
    SessionThumbnailCacheJanitor janitor(documents, std::make_shared<CrdtMaterializer>(), m_cache);
    janitor.start();
    janitor.start();
    // The second start() must not subscribe again.
    EXPECT_EQ(documents->watchers, 1);
    for (const char *stage : {"initial", "official"}) {
        serve(std::string("cam_a:") + stage);
        read(std::string("cam_a:") + stage);
    }

    DocumentBuilder live("s1", "session");
    live.video("cam_a", thumbnailVideo("cam_a", "cloud"));
    // The check follows with no turn of the event loop, so the janitor has to act within this
    // call.
    documents->lists.add({live});
    EXPECT_EQ(onDisk("cam_a").at("official"), true);

    // The same session again, with the video now purged.
    DocumentBuilder purged("s1", "session");
    purged.video("cam_a", thumbnailVideo("cam_a", "purged"));
    // Entries without a usable id are passed over.
    purged.video("no_id", {{"cameraId", "cam"}, {"storageState", "purged"}});
    purged.video("empty_id", thumbnailVideo("", "purged"));
    documents->lists.add({purged});
    EXPECT_EQ(onDisk("cam_a"),
              (std::map<std::string, bool>{
                  {"initial", false}, {"session_plus_five", false}, {"official", false}}));

    // The same video cached again is left alone by later changes of this run.
    serve("cam_a:official");
    // Fetched anew, since the janitor removed the file. The next change still says purged, but
    // this janitor has already dealt with cam_a.
    read("cam_a:official");
    documents->lists.add({purged});
    EXPECT_TRUE(onDisk("cam_a").at("official"));

    // After a restart the purged video is cleaned once more.
    SessionThumbnailCacheJanitor restarted(documents, std::make_shared<CrdtMaterializer>(),
                                           m_cache);
    restarted.start();
    documents->lists.add({purged});
    EXPECT_FALSE(onDisk("cam_a").at("official"));
}

TEST_F(SessionThumbnailCacheTest, TheJanitorTriesAFailedRemovalAgainOnTheNextChange)
{
    auto documents = std::make_shared<test::FakeSessionListStore>();
    SessionThumbnailCacheJanitor janitor(documents, std::make_shared<CrdtMaterializer>(), m_cache);
    janitor.start();
    serve("cam_b:official");
    read("cam_b:official");
    // A folder in the way of a picture cannot be removed (root may remove any file).
    const auto blocker = m_folder / FileCache::fileNameOf("cam_b:initial");
    // The inner folder matters: an empty folder could be removed like a file, one with content
    // cannot.
    std::filesystem::create_directories(blocker / "inside");

    DocumentBuilder purged("s2", "session");
    purged.video("cam_b", thumbnailVideo("cam_b", "purged"));
    documents->lists.add({purged});
    // Removal stops at the failing first stage; the video is not taken as cleaned.
    EXPECT_TRUE(onDisk("cam_b").at("official"));

    std::filesystem::remove_all(blocker);
    // The same document is enough to set off another try, because the failed video was not marked
    // as done.
    documents->lists.add({purged});
    EXPECT_FALSE(onDisk("cam_b").at("official"));
}

TEST(HttpFileFetcher, FetchesFromThePeerAndTurnsAnErrorAnswerIntoAFailure)
{
    FakeHttpPeer peer;
    FakeReply picture;
    // The length is given explicitly, and the first byte is not valid text in UTF-8, so the body
    // has to arrive as raw bytes.
    picture.body = QByteArray("\x89PNG", 4);
    peer.script("/thumb.png", picture);
    auto client = HttpClient::create(HttpClientOptions{});
    ASSERT_TRUE(client);
    const auto fetcher = httpFileFetcher(std::move(client).value());

    std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> progress;
    const auto fetched =
        runTask(fetcher->fetch(peer.baseUrl() + "/thumb.png",
                               [&progress](std::int64_t done, std::optional<std::int64_t> total) {
                                   progress.emplace_back(done, total);
                               }));
    ASSERT_TRUE(fetched) << fetched.failure().toString();
    EXPECT_EQ(*fetched, QByteArray("\x89PNG", 4));
    // A single report, with all 4 bytes done and the total known.
    EXPECT_EQ(progress, (decltype(progress){{4, 4}}));

    // This path has no script on the peer. The empty progress callback shows that a caller may do
    // without one.
    const auto missing = runTask(fetcher->fetch(peer.baseUrl() + "/gone.png", {}));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.failure().kind(), FailureKind::NotFound);
}
