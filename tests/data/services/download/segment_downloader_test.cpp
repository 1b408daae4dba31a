/*
 * Drives a real SegmentDownloader over HTTP against scripted peers that stand for the box, the
 * cloud and the signed storage, then checks the returned result, the requests the peers recorded
 * and the files left on disk. The fixture owns the peers, the session and a temporary directory,
 * and its helpers build a downloader and run one transfer to its end. Tests script the replies
 * first and start the transfer afterwards. Where a transfer must be caught midway, they start it
 * without awaiting it, pump the event loop until the peer or the chunk callback shows progress,
 * and then advance a manual clock, cancel or release the peer.
 */
#include "data/services/download/segment_downloader.h"

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "data/services/media_cache/media_cache_repository_impl.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include "data/services/media_server/loopback_http_server.h"
#include "data/services/remote/http_client.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

/// `packets` transport-stream packets of 188 bytes with the sync byte in front, after `offset`
/// stray bytes.
QByteArray tsBody(int packets, int offset = 0)
{
    // The stray bytes shift every packet start by the same amount: tsBody(4, 5) is 757 bytes long
    // with sync bytes at 5, 193, 381 and 569, so a check that looks at byte 0 alone would miss
    // them.
    QByteArray body(offset, 'x');
    for (int i = 0; i < packets; ++i) {
        QByteArray packet(188, '\0');
        packet[0] = 0x47;
        body += packet;
    }
    return body;
}

FakeReply ok(QByteArray body)
{
    return FakeReply{200, "OK", {}, std::move(body)};
}
FakeReply status(int code)
{
    // The body is deliberately not empty, so a failure in these cases comes from the status code
    // and not from an empty answer, which has a case of its own.
    return FakeReply{code, "Scripted", {}, "no"};
}

// Without the end tag the playlist counts as open, meaning more segments may follow. The
// offline-copy tests depend on that difference as much as on the segment count.
std::string downloaderPlaylist(int segments, bool closed, const std::string &prefix = "seg")
{
    std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
    for (int i = 0; i < segments; ++i)
        text += "#EXTINF:2.0,\n" + prefix + std::to_string(i) + ".ts\n";
    if (closed)
        text += "#EXT-X-ENDLIST\n";
    return text;
}

std::string readText(const fs::path &file)
{
    // A file that cannot be opened reads as an empty string, so comparing with non-empty text also
    // proves that the file exists. Tests for absence ask the file system instead.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Every file under `root` but those under `skipped`, with a digest of its bytes.
std::map<std::string, QByteArray> treeHash(const fs::path &root, const fs::path &skipped)
{
    // Keys are paths relative to `root`, so two snapshots compare equal exactly when the same
    // regular files hold the same bytes: an added, removed or altered file each breaks equality.
    // Directories leave no entry, so a new empty folder goes unnoticed.
    std::map<std::string, QByteArray> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        // Paths are compared as spelled, so `skipped` has to be built from the same prefix as
        // `root`. Disabling the pending recursion is what keeps the walk out of that folder;
        // `continue` alone would skip the entry and still descend into it.
        if (it->path() == skipped) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file())
            continue;
        const auto text = readText(it->path());
        files[fs::relative(it->path(), root).string()] =
            QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
    }
    return files;
}

/// Timers of a platform that has run out of them: once `exhausted` is set, every timer asked
/// for throws, as a resource error of the system would.
class ExhaustedTimerSource : public TimerSource
{
public:
    std::unique_ptr<OneShotTimer> createTimer(std::function<void()> onTimeout) override
    {
        // The flag is read on every call, so a downloader can be built while timers still work and
        // lose them just before the transfer under test.
        if (exhausted)
            throw std::runtime_error("no timer left");
        return m_timers.createTimer(std::move(onTimeout));
    }
    bool exhausted = false;

private:
    // Serves requests until the flag is set. Its clock is manual and nothing in this class
    // advances it, so the timers handed out do not fire by themselves.
    ManualTimerSource m_timers;
};

// Looks through the history of the process-wide log hub, which also holds records of earlier
// cases. A caller must clear it first, or an old record could satisfy the check. The message has
// to match in full.
bool loggedAsError(const std::string &message)
{
    const auto history = LogHub::instance().history();
    return std::any_of(history.begin(), history.end(), [&](const LogRecord &record) {
        return record.level == LogLevel::Error && record.message == message;
    });
}

class SegmentDownloaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The download root is one level below the temporary directory and is not created here.
        // That leaves room beside it for sentinel files, which show whether a deletion or a write
        // escaped the root.
        m_root = fs::path(m_dir.path().toStdString()) / "media_downloads";
        ServerAuthSession session;
        session.token = "token-1";
        session.userId = "user-1";
        m_auth->setSession(session);
        // Gives every test a working grant to start from, so those that do not care which grant
        // they receive need no cloud script of their own.
        grantAnswers({"g2"});
    }

    // Builds a downloader wired to the fixture's peers. The refresh callback holds `this`, so the
    // downloader must not outlive the fixture; the tests keep it in a local variable. Several
    // downloaders made in one test share the session, the cache revision, the peers and the folder
    // on disk.
    std::unique_ptr<SegmentDownloader>
    make(std::shared_ptr<TimerSource> timers = {},
         std::function<void(SegmentDownloaderOptions &)> adjust = {})
    {
        SegmentDownloaderOptions options;
        options.downloadRoot = m_root;
        options.cloudBaseUrl = m_cloud.baseUrl();
        options.storageOrigins = {m_storage.baseUrl()};
        options.identityHeaders = {{"user-agent", "zavro-test"}};
        options.cacheRevision = m_revision;
        options.authState = [auth = m_auth] { return auth; };
        options.refreshSession = [this]() -> QCoro::Task<bool> { return refresh(); };
        options.timers = std::move(timers);
        // Runs after all defaults are filled in, so a test can override any of them, such as the
        // byte ceiling or the storage budget.
        if (adjust)
            adjust(options);
        return std::make_unique<SegmentDownloader>(std::move(options));
    }

    // Succeeds every time and counts its calls, which lets a test tell a refreshed session from a
    // newly fetched grant: the first shows in this counter, the second in the cloud's request
    // count for the grant path.
    QCoro::Task<bool> refresh()
    {
        ++m_refreshes;
        co_return true;
    }

    /// The cloud's download-url answers, one per call, each a signed storage playlist URL.
    void grantAnswers(const std::vector<std::string> &grants)
    {
        // The grant is a path component of the playlist URL, so "g2" gives ".../v/g2/stream.m3u8",
        // and later tests expect that same "g2" back as the `grant` query value of segment
        // requests. The JSON is joined by hand without escaping, so a grant must contain no quotes
        // or backslashes.
        std::vector<FakeReply> replies;
        for (const auto &grant : grants)
            replies.push_back(
                FakeReply{200,
                          "OK",
                          {{"content-type", "application/json"}},
                          QByteArray::fromStdString("{\"url\":\"" + m_storage.baseUrl() + "/v/" +
                                                    grant + "/stream.m3u8\"}")});
        m_cloud.scriptSequence(grantPath, replies);
    }

    // Downloads one segment to completion with a fresh cancellation and no chunk callback. A
    // relative `reference` belongs to the box's base URL, while an absolute one can name the
    // cloud, the storage or a foreign origin. The four-second duration also feeds the byte bound,
    // 80,000,000 bytes at the rate the bound test expects, far above the small bodies used here.
    Result<std::int64_t> segment(SegmentDownloader &downloader, const std::string &reference,
                                 std::optional<SegmentRequestHeaders> headers = std::nullopt,
                                 const std::string &mediaId = "m1")
    {
        return runTask(downloader.downloadSegment(std::make_shared<SegmentRequestCancellation>(),
                                                  "HlsH264", std::move(headers), mediaId, {},
                                                  m_box.baseUrl() + "/hls/m1", reference, 4s));
    }

    // Without `saveAs` the playlist is stored under the name it has at the source; with it, a
    // second copy goes to that name, subject to the guard on the offline copy.
    Result<std::string> fetchPlaylist(SegmentDownloader &downloader, const std::string &remote,
                                      std::optional<std::string> saveAs = std::nullopt)
    {
        return runTask(downloader.downloadPlaylist("HlsH264", std::nullopt, "m1", remote,
                                                   m_box.baseUrl() + "/hls/m1", std::move(saveAs)));
    }

    fs::path formatDir() const { return m_root / "m1" / "HlsH264"; }

    // Returns sorted names because directory order is unspecified. The error code overload turns a
    // missing folder into an empty list instead of an exception, so an empty result means "no
    // files", whether or not the folder was ever created.
    std::vector<std::string> filesInFormatDir() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(formatDir(), error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The slashes inside `path` are percent-encoded because the whole media path is one query
    // value. `extra` goes after it, so a test can see whether a request was sent untouched or
    // rebuilt from grant and path.
    std::string cloudSegment(const std::string &grant, const std::string &extra = "",
                             const std::string &name = "seg0") const
    {
        return m_cloud.baseUrl() + "/api/v1/segments?grant=" + grant + "&path=media%2Fm1%2F" +
               name + ".ts" + extra;
    }

    static constexpr const char *grantPath = "/api/v1/videos/m1/download-url";

    QTemporaryDir m_dir;
    fs::path m_root;
    FakeBox m_box;
    FakeHttpPeer m_cloud;
    FakeHttpPeer m_storage;
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<MediaCacheRepositoryImpl> m_revision =
        std::make_shared<MediaCacheRepositoryImpl>();
    int m_refreshes = 0;
};

} // namespace

// Feeds bodies around the limits of the integrity check. Two whole packets, 376 bytes, are enough,
// 375 are not, and a uniform shift of five bytes is accepted as long as the sync bytes keep their
// spacing of 188.
TEST_F(SegmentDownloaderTest, StoresOnlyPlausibleTransportStreamsAndLeavesNoTemporaryFile)
{
    auto downloader = make();
    QByteArray brokenSecondPacket = tsBody(4);
    // Overwrites the sync byte of the second packet. Those at 0, 376 and 564 stay intact, so the
    // case fails if the check samples the first packet alone.
    brokenSecondPacket[188] = 'x';
    struct Case
    {
        const char *name;
        QByteArray body;
        bool stored;
    };
    const Case cases[] = {
        {"two packets", tsBody(2), true},
        {"one byte short of two packets", tsBody(2).left(375), false},
        {"packets after five stray bytes", tsBody(4, 5), true},
        {"a sync byte at 0 but none at 188", brokenSecondPacket, false},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own name, since files stored by earlier cases stay in the folder and
        // would otherwise spoil the check that a rejected body left nothing.
        const auto name = "c" + std::to_string(index++) + ".ts";
        m_box.peer().script("/hls/m1/" + name, ok(c.body));
        const auto result = segment(*downloader, name);
        ASSERT_EQ(result.ok(), c.stored) << (result ? "" : result.failure().toString());
        if (c.stored) {
            EXPECT_EQ(*result, c.body.size());
            EXPECT_EQ(readText(formatDir() / name), c.body.toStdString());
        } else {
            EXPECT_EQ(result.failure().kind(), FailureKind::Decoding);
            EXPECT_EQ(result.failure().message(),
                      "Downloaded segment failed MPEG-TS integrity check");
            EXPECT_FALSE(fs::exists(formatDir() / name));
        }
        // Scans the whole folder on every pass, after stored and rejected bodies alike, because a
        // leftover would carry a temporary suffix and not the segment's own name.
        for (const auto &file : filesInFormatDir())
            EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
    }
}

// The same status can mean different things for the two kinds of transfer: 503 is RateLimited for
// a segment but SourceUnavailable for a playlist, and 404 is NotFound for a segment but Network
// for a playlist. Merging the two mappings would break rows of this table.
TEST_F(SegmentDownloaderTest, TransportErrorsBecomeTheFailureTheEngineActsOn)
{
    auto downloader = make();
    FakeHttpPeer closed;
    const auto closedBase = closed.baseUrl();
    struct Case
    {
        const char *name;
        std::optional<FakeReply> reply;
        bool playlist;
        FailureKind kind;
    };
    const Case cases[] = {
        {"segment 503", status(503), false, FailureKind::RateLimited},
        {"segment 429", status(429), false, FailureKind::RateLimited},
        {"segment 500", status(500), false, FailureKind::SourceUnavailable},
        {"segment 404", status(404), false, FailureKind::NotFound},
        {"segment 401 from the box", status(401), false, FailureKind::Unauthorized},
        {"segment 403 from the box", status(403), false, FailureKind::PermissionDenied},
        {"segment 400", status(400), false, FailureKind::Network},
        {"playlist 503", status(503), true, FailureKind::SourceUnavailable},
        {"playlist 429", status(429), true, FailureKind::Network},
        {"playlist 404", status(404), true, FailureKind::Network},
        {"playlist empty", ok({}), true, FailureKind::Network},
        {"playlist without segments", ok("#EXTM3U\n#EXT-X-ENDLIST\n"), true, FailureKind::Decoding},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The extension has to suit the call, because a segment request for a ".m3u8" name is
        // refused as unsafe and would fail for a reason other than the scripted status.
        const auto name = "e" + std::to_string(index++) + (c.playlist ? ".m3u8" : ".ts");
        m_box.peer().script("/hls/m1/" + name, *c.reply);
        std::optional<Failure> failure;
        if (c.playlist) {
            const auto fetched = fetchPlaylist(*downloader, name, "playlist-vod.m3u8");
            if (!fetched)
                failure = fetched.failure();
        } else if (const auto stored = segment(*downloader, name); !stored) {
            failure = stored.failure();
        }
        // Stops the test here when a transfer unexpectedly succeeded, as the lines below
        // dereference the optional.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), c.kind) << failure->toString();
        if (std::string(c.name) == "playlist 503") {
            EXPECT_EQ(failure->message(), "HTTP 503");
        }
        if (std::string(c.name) == "playlist empty") {
            EXPECT_EQ(failure->message(), "Empty playlist response");
        }
        EXPECT_FALSE(fs::exists(formatDir() / "playlist-vod.m3u8"));
        EXPECT_FALSE(fs::exists(formatDir() / name));
    }
    // A 401 or 403 from the box must not start a grant renewal; that path belongs to rejections by
    // the cloud.
    EXPECT_EQ(m_cloud.requestCount(grantPath), 0);
}

// An exception thrown while a transfer is being set up must come back as a failure value and not
// escape the task. Its text becomes the failure message, and the log gets a separate line, which
// names the file for a segment but not for a playlist.
TEST_F(SegmentDownloaderTest, AnExceptionBesidesTheTransportIsAnUnknownFailureAndStoresNothing)
{
    auto timers = std::make_shared<ExhaustedTimerSource>();
    auto downloader = make(timers);
    m_box.peer().script("/hls/m1/x0.ts", ok(tsBody(4)));
    m_box.peer().script("/hls/m1/x1.m3u8",
                        ok(QByteArray::fromStdString(downloaderPlaylist(2, true))));
    // Set after the downloader is built and the replies are scripted, so the first timer to be
    // refused is one requested by the transfer itself.
    timers->exhausted = true;
    struct Case
    {
        const char *name;
        bool playlist;
        const char *logged;
    };
    const Case cases[] = {
        {"segment", false, "Unexpected error downloading segment x0.ts"},
        {"playlist", true, "Unexpected error downloading playlist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's records, so the error found below was logged by this case.
        LogHub::instance().clearHistory();
        std::optional<Failure> failure;
        if (c.playlist) {
            if (const auto fetched = fetchPlaylist(*downloader, "x1.m3u8", "playlist-vod.m3u8");
                !fetched)
                failure = fetched.failure();
        } else if (const auto stored = segment(*downloader, "x0.ts"); !stored) {
            failure = stored.failure();
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), FailureKind::Unknown) << failure->toString();
        EXPECT_EQ(failure->message(), "no timer left");
        EXPECT_TRUE(loggedAsError(c.logged));
        EXPECT_EQ(filesInFormatDir(), std::vector<std::string>{}) << "nothing stored, no leftovers";
    }
}

// Expected traffic per case is a segment request with g1, one grant request and one segment
// request with g2. A second 401 ends in Unauthorized after exactly two segment requests, which
// rules out an endless renewal loop.
TEST_F(SegmentDownloaderTest, ACloudRejectionRenewsTheGrantOnceAndRetriesWithTheNewOne)
{
    struct Case
    {
        const char *name;
        std::vector<FakeReply> answers;
        bool stored;
        int requests;
    };
    const Case cases[] = {
        {"renewed and stored", {status(401), ok(tsBody(2))}, true, 2},
        {"rejected again", {status(401), status(401)}, false, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_cloud.scriptSequence("/api/v1/segments", c.answers);
        grantAnswers({"g2"});
        // A fresh downloader per case matters: one that already held g2 would rewrite the g1
        // reference before sending it, and the first rejection would no longer be of an outdated
        // grant.
        auto downloader = make();
        // The cloud peer lives as long as the fixture and keeps counting across cases, so the
        // check works on the difference.
        const auto before = m_cloud.requestCount("/api/v1/segments");
        const auto result = segment(*downloader, cloudSegment("g1"));
        EXPECT_EQ(result.ok(), c.stored);
        if (!c.stored) {
            EXPECT_EQ(result.failure().kind(), FailureKind::Unauthorized);
        }
        EXPECT_EQ(m_cloud.requestCount("/api/v1/segments") - before, c.requests);
        const auto &retry = m_cloud.requests().back();
        EXPECT_EQ(retry.target, "/api/v1/segments?grant=g2&path=media%2Fm1%2Fseg0.ts");
        // The grant in the query is the credential for a segment, so the session token must not
        // travel along. The token belongs to the grant request, which is checked at the end.
        EXPECT_EQ(retry.headers.count("authorization"), 0u);
    }
    // One renewal for each of the two cases, including the one whose retry was rejected.
    EXPECT_EQ(m_cloud.requestCount(grantPath), 2);
    const auto &load =
        *std::find_if(m_cloud.requests().begin(), m_cloud.requests().end(),
                      [](const RecordedRequest &r) { return r.path() == grantPath; });
    EXPECT_EQ(load.headers.at("authorization"), "Bearer token-1");
}

// Both transfers are started before either is awaited, since a QCoro task runs eagerly up to its
// first suspension. Both therefore go out with g1 and both are rejected, yet one grant request has
// to serve the two retries. A second renewal would raise the count to 2 and use up g3.
TEST_F(SegmentDownloaderTest, TwoRejectedSegmentsOfOneMediaShareOneRenewal)
{
    auto downloader = make();
    grantAnswers({"g2", "g3"});
    m_cloud.scriptSequence("/api/v1/segments", {status(403), status(403), ok(tsBody(2))});
    auto first = downloader->downloadSegment(std::make_shared<SegmentRequestCancellation>(),
                                             "HlsH264", std::nullopt, "m1", {},
                                             m_box.baseUrl() + "/hls/m1", cloudSegment("g1"), 4s);
    const auto second = cloudSegment("g1", "", "seg1");
    auto other = downloader->downloadSegment(std::make_shared<SegmentRequestCancellation>(),
                                             "HlsH264", std::nullopt, "m1", {},
                                             m_box.baseUrl() + "/hls/m1", second, 4s);
    EXPECT_TRUE(runTask(std::move(first)).ok());
    EXPECT_TRUE(runTask(std::move(other)).ok());
    EXPECT_EQ(m_cloud.requestCount(grantPath), 1);
    EXPECT_EQ(filesInFormatDir(), (std::vector<std::string>{"seg0.ts", "seg1.ts"}));
}

TEST_F(SegmentDownloaderTest, ACurrentGrantIsSentAsItIsAndAnOlderOneIsRewrittenFirst)
{
    auto downloader = make();
    // Resolving the playlist URL is what makes g2 the current grant of m1; the two segment
    // requests below are judged against it.
    ASSERT_EQ(runTask(downloader->resolveCloudPlaylistUrl("m1")),
              m_storage.baseUrl() + "/v/g2/stream.m3u8");
    m_cloud.script("/api/v1/segments", ok(tsBody(2)));
    ASSERT_TRUE(segment(*downloader, cloudSegment("g2", "&x=1")).ok());
    EXPECT_EQ(m_cloud.requests().back().target,
              "/api/v1/segments?grant=g2&path=media%2Fm1%2Fseg0.ts&x=1");
    // The reference carries an older grant, so the query is rebuilt from the current grant and the
    // path. The missing "&x=1" in the expected target shows the rebuild, whereas the request above
    // kept it. No rejection was needed, so the grant count stays at 1.
    ASSERT_TRUE(segment(*downloader, cloudSegment("g1", "&x=1")).ok());
    EXPECT_EQ(m_cloud.requests().back().target,
              "/api/v1/segments?grant=g2&path=media%2Fm1%2Fseg0.ts");
    EXPECT_EQ(m_cloud.requestCount(grantPath), 1);
}

TEST_F(SegmentDownloaderTest, HeadersGoOnlyToTheirSourceAndNeverSplitARequest)
{
    auto downloader = make();
    m_box.peer().script("/hls/m1/a.ts", ok(tsBody(2)));
    m_storage.script("/objects/b.ts", ok(tsBody(2)));
    // The second header hides a line break in its value. It must be dropped whole: sending it raw
    // would let the text after the break arrive as a header of its own, which is why the test
    // looks for both "x-bad" and "injected".
    const SegmentRequestHeaders headers{{"X-Box-Session", "s1"}, {"X-Bad", "a\r\nInjected: 1"}};
    ASSERT_TRUE(segment(*downloader, "a.ts", headers).ok());
    ASSERT_TRUE(segment(*downloader, m_storage.baseUrl() + "/objects/b.ts", headers).ok());
    const auto &box = m_box.peer().requests().back();
    EXPECT_EQ(box.headers.at("x-box-session"), "s1");
    EXPECT_EQ(box.headers.count("x-bad"), 0u);
    EXPECT_EQ(box.headers.count("injected"), 0u);
    EXPECT_EQ(box.headers.at("user-agent"), "zavro-test");
    const auto &storage = m_storage.requests().back();
    EXPECT_EQ(storage.headers.count("x-box-session"), 0u);
    // The identity headers go to both peers; it is the box's session header that must stay behind
    // when the segment comes from storage.
    EXPECT_EQ(storage.headers.at("user-agent"), "zavro-test");
}

// Takes a digest of everything outside the format folder before a series of hostile names and
// compares it again at the end, so a write, an overwrite or a deletion elsewhere shows up
// whichever input caused it.
TEST_F(SegmentDownloaderTest, UnsafeNamesAndForeignOriginsChangeNothingOutsideTheFormatFolder)
{
    auto downloader = make();
    FakeHttpPeer foreign;
    foreign.script("/x.ts", ok(tsBody(2)));
    // Plants files where an escape would do damage: in the folder of another media item inside the
    // root, and beside the root itself.
    fs::create_directories(m_root / "other" / "HlsH264");
    std::ofstream(m_root / "other" / "HlsH264" / "keep.ts") << "keep";
    std::ofstream(fs::path(m_dir.path().toStdString()) / "sentinel.txt") << "keep";
    fs::create_directories(formatDir());
    const auto before = treeHash(m_dir.path().toStdString(), formatDir());

    // The peer has a valid body ready for both the literal and the resolved path. A reference that
    // slipped through would therefore download successfully and be noticed, instead of failing
    // harmlessly with a missing reply.
    m_box.peer().script("/hls/m1/../../x.ts", ok(tsBody(2)));
    m_box.peer().script("/x.ts", ok(tsBody(2)));
    m_box.peer().script("/hls/m1/bad.m3u8",
                        ok("#EXTM3U\n#EXTINF:2,\n..%2F..%2Fx.ts\n#EXT-X-ENDLIST\n"));
    m_box.peer().script("/hls/m1/dots.m3u8", ok("#EXTM3U\n#EXTINF:2,\n..\n#EXT-X-ENDLIST\n"));
    // Covers encoded separators and an encoded NUL, dot names, names reserved for playlists and
    // temporary files, an origin outside the configured ones and a scheme that is not HTTP.
    const std::string refused[] = {
        "..%2F..%2Fx.ts",
        "a%2Fb.ts",
        "x.ts%00",
        "..",
        ".",
        "x.m3u8",
        "x.ts.tmp-1",
        foreign.baseUrl() + "/x.ts",
        "file:///x.ts",
    };
    for (const auto &reference : refused) {
        SCOPED_TRACE(reference);
        EXPECT_FALSE(segment(*downloader, reference).ok());
    }
    // The media id becomes a directory name under the root, so it is checked as strictly as the
    // segment name, here with an otherwise harmless "x.ts".
    const std::vector<std::string> refusedMedia{"", "..", "V2", "a/b", std::string(201, 'm')};
    for (const auto &mediaId : refusedMedia) {
        SCOPED_TRACE(mediaId);
        EXPECT_FALSE(segment(*downloader, "x.ts", std::nullopt, mediaId).ok());
    }
    const auto badPlaylist = fetchPlaylist(*downloader, "bad.m3u8", "playlist-vod.m3u8");
    ASSERT_FALSE(badPlaylist.ok());
    EXPECT_EQ(badPlaylist.failure().message(), "Unsafe segment reference in playlist");
    EXPECT_FALSE(fetchPlaylist(*downloader, "dots.m3u8").ok());
    EXPECT_FALSE(fetchPlaylist(*downloader, "..").ok());
    // A relative path that climbs is stored under its plain name inside the folder.
    const auto climbing = segment(*downloader, "../../x.ts");

    EXPECT_EQ(treeHash(m_dir.path().toStdString(), formatDir()), before);
    // Refusing the foreign origin has to happen before any connection, so that peer must not have
    // seen a single request.
    EXPECT_EQ(foreign.totalRequests(), 0);
    // Either outcome is accepted for the climbing path, but each has one permitted result on disk:
    // exactly "x.ts" after a success, nothing after a failure. Both also prove that none of the
    // refused names above left a file in the format folder.
    if (climbing) {
        EXPECT_EQ(filesInFormatDir(), std::vector<std::string>{"x.ts"});
    } else {
        EXPECT_TRUE(filesInFormatDir().empty());
    }
}

// The guard weighs more than length. Ten open segments do not replace twelve, and neither do
// three, but eight closed ones do, because the end tag marks the list as complete. In every case
// the fetch itself still succeeds.
TEST_F(SegmentDownloaderTest, AnOpenPlaylistNeverShortensTheOfflineCopyAndAClosedOneReplacesIt)
{
    auto downloader = make();
    fs::create_directories(formatDir());
    std::ofstream(formatDir() / "playlist-vod.m3u8") << downloaderPlaylist(12, false);

    m_box.peer().script("/hls/m1/stream.m3u8",
                        ok(QByteArray::fromStdString(downloaderPlaylist(10, false))));
    ASSERT_TRUE(fetchPlaylist(*downloader, "stream.m3u8", "playlist-vod.m3u8").ok());
    EXPECT_EQ(readText(formatDir() / "playlist-vod.m3u8"), downloaderPlaylist(12, false));
    // The copy under the source's own name is not guarded and takes the shorter list, so the same
    // fetch leaves two different playlists on disk.
    EXPECT_EQ(readText(formatDir() / "stream.m3u8"), downloaderPlaylist(10, false));

    // A source's playlist named like the offline copy gets no way around the guard.
    m_box.peer().script("/hls/m1/playlist-vod.m3u8",
                        ok(QByteArray::fromStdString(downloaderPlaylist(3, false))));
    ASSERT_TRUE(fetchPlaylist(*downloader, "playlist-vod.m3u8").ok());
    EXPECT_EQ(readText(formatDir() / "playlist-vod.m3u8"), downloaderPlaylist(12, false));

    m_box.peer().script("/hls/m1/stream.m3u8",
                        ok(QByteArray::fromStdString(downloaderPlaylist(8, true))));
    ASSERT_TRUE(fetchPlaylist(*downloader, "stream.m3u8", "playlist-vod.m3u8").ok());
    EXPECT_EQ(readText(formatDir() / "playlist-vod.m3u8"), downloaderPlaylist(8, true));
    EXPECT_EQ(filesInFormatDir(), (std::vector<std::string>{"playlist-vod.m3u8", "stream.m3u8"}));
}

// The caller receives the playlist exactly as fetched, while the stored copy is reduced to bare
// names: the cloud URL becomes "s0.ts", taken from its encoded `path` value, and "rel/s1.ts"
// becomes "s1.ts". The body comes from the storage URL in the grant although the base URL names
// the cloud.
TEST_F(SegmentDownloaderTest, ACloudPlaylistComesFromTheGrantAndIsStoredWithBareSegmentNames)
{
    auto downloader = make();
    const auto fetched = "#EXTM3U\n#EXTINF:2.0,\n" + m_cloud.baseUrl() +
                         "/api/v1/segments?grant=g2&path=media%2Fm1%2Fs0.ts\n#EXTINF:2.0,\n"
                         "rel/s1.ts\n#EXT-X-ENDLIST\n";
    m_storage.script("/v/g2/stream.m3u8", ok(QByteArray::fromStdString(fetched)));
    const auto answer = runTask(downloader->downloadPlaylist(
        "HlsH264", std::nullopt, "m1", "stream.m3u8", m_cloud.baseUrl() + "/v/m1", std::nullopt));
    ASSERT_TRUE(answer.ok()) << answer.failure().toString();
    EXPECT_EQ(*answer, fetched);
    EXPECT_EQ(readText(formatDir() / "stream.m3u8"),
              "#EXTM3U\n#EXTINF:2.0,\ns0.ts\n#EXTINF:2.0,\ns1.ts\n#EXT-X-ENDLIST\n");
    EXPECT_EQ(m_storage.requestCount("/v/g2/stream.m3u8"), 1);
}

TEST_F(SegmentDownloaderTest, AStalledTransferEndsAsANetworkFailureAndAFlowingOneDoesNot)
{
    auto timers = std::make_shared<ManualTimerSource>();
    auto downloader = make(timers);
    FakeReply held = ok(tsBody(2));
    held.hold = true;
    m_box.peer().script("/hls/m1/held.ts", held);
    auto stalled = downloader->downloadSegment(std::make_shared<SegmentRequestCancellation>(),
                                               "HlsH264", std::nullopt, "m1", {},
                                               m_box.baseUrl() + "/hls/m1", "held.ts", 4s);
    // The clock may move only once the request is known to be in flight; advancing earlier could
    // pass before the transfer has armed its time-out.
    ASSERT_TRUE(runUntil([&] { return m_box.peer().requestCount("/hls/m1/held.ts") == 1; }));
    timers->advance(SegmentDownloader::receiveTimeout);
    const auto result = runTask(std::move(stalled));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind(), FailureKind::Network);
    EXPECT_TRUE(filesInFormatDir().empty());
    m_box.peer().releaseHeld();

    FakeReply slow = ok(tsBody(3));
    // Sends 200 of the 564 bytes and holds back the rest, so the chunk callback can signal that
    // the transfer has begun to flow before the clock moves.
    slow.firstBodyBytes = 200;
    m_box.peer().script("/hls/m1/slow.ts", slow);
    int chunks = 0;
    auto flowing = downloader->downloadSegment(
        std::make_shared<SegmentRequestCancellation>(), "HlsH264", std::nullopt, "m1",
        [&] { ++chunks; }, m_box.baseUrl() + "/hls/m1", "slow.ts", 4s);
    ASSERT_TRUE(runUntil([&] { return chunks >= 1; }));
    // A pause of 25 seconds after the first chunk must be survived. The remaining bytes are
    // released afterwards, and the stored size has to be the full 564.
    timers->advance(25s);
    m_box.peer().releaseBodies();
    const auto stored = runTask(std::move(flowing));
    ASSERT_TRUE(stored.ok()) << stored.failure().toString();
    EXPECT_EQ(*stored, 3 * 188);
}

// Cancels while the peer is holding its answer, so the transfer ends through the cancellation and
// not through a reply. The kind must be Cancelled, distinct from the Network failure that a
// time-out gives, even though the reason text says "stalled".
TEST_F(SegmentDownloaderTest, ACancelledTransferIsCancelledAndLeavesNothing)
{
    auto downloader = make();
    FakeReply held = ok(tsBody(2));
    held.hold = true;
    m_box.peer().script("/hls/m1/held.ts", held);
    auto cancellation = std::make_shared<SegmentRequestCancellation>();
    auto running = downloader->downloadSegment(cancellation, "HlsH264", std::nullopt, "m1", {},
                                               m_box.baseUrl() + "/hls/m1", "held.ts", 4s);
    ASSERT_TRUE(runUntil([&] { return m_box.peer().requestCount("/hls/m1/held.ts") == 1; }));
    cancellation->cancel("stalled");
    const auto result = runTask(std::move(running));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind(), FailureKind::Cancelled);
    EXPECT_TRUE(filesInFormatDir().empty());
    m_box.peer().releaseHeld();
}

TEST_F(SegmentDownloaderTest, TheBoxIsNeverAskedToRecoverAndNoMediaServerMeansNoRegisteredPath)
{
    auto downloader = make();
    // Asked first, while both counters are still zero, so the zeros below prove that a recorder
    // source causes neither a session refresh nor a grant request. The server source then causes
    // one of each.
    EXPECT_FALSE(runTask(downloader->recoverAuthorization("m1", MediaSource::Recorder)));
    EXPECT_EQ(m_refreshes, 0);
    EXPECT_EQ(m_cloud.requestCount(grantPath), 0);
    EXPECT_TRUE(runTask(downloader->recoverAuthorization("m1", MediaSource::Server)));
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_EQ(m_cloud.requestCount(grantPath), 1);
    // The options built by the fixture name no media server, so a registered download has nothing
    // to look the segment up in and must fail although the reference is a plain name.
    EXPECT_FALSE(runTask(downloader->downloadRegisteredSegment(
        std::make_shared<SegmentRequestCancellation>(), "m1", {}, m_box.baseUrl() + "/hls/m1",
        "a.ts", MediaSource::Recorder)));
}

// Walks one playlist through missing, written, read and deleted, then removes ever larger parts of
// the tree. A missing playlist reads as an empty optional, and writing creates the folders it
// needs.
TEST_F(SegmentDownloaderTest, LocalPlaylistsAreReplacedWholeAndDeletionsStayInTheTree)
{
    auto downloader = make();
    EXPECT_FALSE(downloader->readLocalPlaylist("HlsH264", "m1", "playlist-vod.m3u8"));
    ASSERT_TRUE(downloader->writeLocalPlaylist(downloaderPlaylist(2, true), "playlist-vod.m3u8",
                                               "HlsH264", "m1"));
    // Reads with a different spelling of the format from the one used for writing; both have to
    // lead to the same folder.
    EXPECT_EQ(downloader->readLocalPlaylist("hls_h264", "m1", "playlist-vod.m3u8"),
              downloaderPlaylist(2, true));
    EXPECT_EQ(filesInFormatDir(), std::vector<std::string>{"playlist-vod.m3u8"});
    ASSERT_TRUE(downloader->deleteLocalPlaylist("HlsH264", "m1", "playlist-vod.m3u8"));
    EXPECT_TRUE(filesInFormatDir().empty());

    std::ofstream(fs::path(m_dir.path().toStdString()) / "sentinel.txt") << "keep";
    // Refused ids must fail before anything is removed. The climbing one would otherwise resolve
    // to the parent of the root, where the sentinel lies.
    EXPECT_FALSE(downloader->deleteMediaDirectory("..").ok());
    EXPECT_FALSE(downloader->deleteMediaDirectory("v2").ok());
    ASSERT_TRUE(downloader->deleteMediaDirectory("m1").ok());
    EXPECT_FALSE(fs::exists(m_root / "m1"));
    ASSERT_TRUE(downloader->deleteAllMedia().ok());
    // The root itself goes too, not just its contents, while its parent and the sentinel stay.
    EXPECT_FALSE(fs::exists(m_root));
    EXPECT_TRUE(fs::exists(fs::path(m_dir.path().toStdString()) / "sentinel.txt"));
}

// The middle rows imply 20,000,000 bytes per second: six seconds give 120,000,000. A tenth of a
// second would give 2,000,000, so the floor takes over, and an hour would give 72,000,000,000, so
// the ceiling of 536,870,912 does.
TEST(SegmentByteBound, FollowsTheDurationBetweenTheFloorAndTheCeiling)
{
    constexpr std::int64_t ceiling = std::int64_t{512} << 20;
    struct Case
    {
        const char *name;
        std::chrono::microseconds duration;
        std::int64_t bound;
    };
    // Zero stands for an unknown duration and gets the ceiling. The 500 microsecond row guards
    // against rounding down to whole milliseconds, which would turn a known, tiny duration into
    // zero and grant it the largest bound instead of the smallest.
    const Case cases[] = {
        {"unknown duration", 0ms, ceiling},
        {"under a millisecond, yet known", 500us, SegmentDownloader::segmentBytesFloor},
        {"a tenth of a second", 100ms, SegmentDownloader::segmentBytesFloor},
        {"one second", 1s, 20'000'000},
        {"six seconds", 6s, 120'000'000},
        {"an hour", 3600s, ceiling},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentDownloader::segmentByteBound(c.duration, ceiling), c.bound);
    }
}

TEST_F(SegmentDownloaderTest, ASegmentPastItsBoundOrTheBudgetStopsWhileStreamingAndLeavesNoFile)
{
    // The division rounds down to 16,732 whole packets, 3,145,616 bytes, so the body is a valid
    // stream and its size is the one reason left to stop it.
    const auto big = tsBody(3 * 1024 * 1024 / 188); // about 3 MiB
    m_box.peer().script("/hls/m1/big.ts", ok(big));
    m_box.peer().script("/hls/m1/small.ts", ok(tsBody(2)));

    // The lowered ceiling decides here, since a four-second segment would otherwise be allowed far
    // more than 1 MiB.
    auto bounded =
        make({}, [](SegmentDownloaderOptions &options) { options.segmentBytesCeiling = 1 << 20; });
    const auto tooLarge = segment(*bounded, "big.ts");
    ASSERT_FALSE(tooLarge.ok());
    EXPECT_EQ(tooLarge.failure().kind(), FailureKind::Decoding);
    EXPECT_EQ(tooLarge.failure().message(),
              "The segment is larger than its bound of 1048576 bytes");
    EXPECT_TRUE(filesInFormatDir().empty());

    // Same limit of 1 MiB, but reached through the budget, with the segment ceiling left at its
    // default. The different failure kind lets a caller tell a full budget from an implausible
    // segment.
    StorageBudget budget;
    budget.capBytes = 1 << 20;
    auto budgeted = make({}, [budget](SegmentDownloaderOptions &options) {
        options.storageBudget = [budget]() -> std::optional<StorageBudget> { return budget; };
    });
    const auto overBudget = segment(*budgeted, "big.ts");
    ASSERT_FALSE(overBudget.ok());
    EXPECT_EQ(overBudget.failure().kind(), FailureKind::StorageBudgetExceeded);
    EXPECT_EQ(overBudget.failure().message(), "The segment stopped at the storage budget");
    EXPECT_TRUE(filesInFormatDir().empty());
    // What the stopped transfer had written was given back with its file.
    const auto small = segment(*budgeted, "small.ts");
    ASSERT_TRUE(small.ok()) << small.failure().toString();
    EXPECT_EQ(filesInFormatDir(), std::vector<std::string>{"small.ts"});
}

TEST_F(SegmentDownloaderTest, ASegmentTrickledBelowTheMinimumRateEndsAndLeavesNoFile)
{
    auto timers = std::make_shared<ManualTimerSource>();
    auto downloader = make(timers);
    FakeReply trickled = ok(tsBody(4));
    // The peer paces its bytes in real time while the downloader's clock is manual. Waiting for
    // three chunks proves that data is flowing, and the jump by one whole window then makes those
    // few bytes, at most 752, count as too slow.
    trickled.trickle = 10ms;
    m_box.peer().script("/hls/m1/slow.ts", trickled);
    int chunks = 0;
    auto running = downloader->downloadSegment(
        std::make_shared<SegmentRequestCancellation>(), "HlsH264", std::nullopt, "m1",
        [&] { ++chunks; }, m_box.baseUrl() + "/hls/m1", "slow.ts", 4s);
    ASSERT_TRUE(runUntil([&] { return chunks >= 3; }));
    // Bytes keep coming, so neither the silence watch nor the receive time-out ends it.
    timers->advance(HttpClient::defaultMinimumRate.window);
    const auto result = runTask(std::move(running));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind(), FailureKind::Network);
    EXPECT_NE(result.failure().message().value_or("").find("slower than"), std::string::npos)
        << result.failure().toString();
    EXPECT_TRUE(filesInFormatDir().empty());
}

// Checks two things at once: a playlist of a million entries is refused for its count, and the
// event loop stays responsive while that is worked out. The text is about 23.9 million bytes, so
// the reserved 28 million spare it from being reallocated as it grows.
TEST_F(SegmentDownloaderTest, AMillionEntryPlaylistFailsOffTheMainThreadAndWritesNothing)
{
    std::string huge = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n";
    huge.reserve(28'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        huge += "#EXTINF:1.0,\ns" + std::to_string(i) + ".ts\n";
    m_box.peer().script("/hls/m1/stream.m3u8", ok(QByteArray::fromStdString(huge)));
    // The media server's listener answers on the same thread meanwhile.
    LoopbackHttpServer listener(
        [](std::shared_ptr<const MediaRequest>) -> QCoro::Task<MediaResponse> {
            co_return MediaResponse::text(200, "pong");
        });
    // Port 0 lets the system choose a free port, which avoids clashes between test runs; the
    // variant holds that port on success.
    const auto bound = listener.listen(0);
    ASSERT_TRUE(std::holds_alternative<quint16>(bound));
    const auto port = std::get<quint16>(bound);

    auto downloader = make();
    auto fetching =
        downloader->downloadPlaylist("HlsH264", std::nullopt, "m1", "stream.m3u8",
                                     m_box.baseUrl() + "/hls/m1", std::string{"playlist-vod.m3u8"});
    // One kept-alive connection asks again as soon as it has its answer, for as long as the
    // download runs; the slowest answer tells whether the loop was ever held up.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    qint64 slowest = 0;
    int answered = 0;
    QElapsedTimer whole;
    whole.start();
    // The 60 second limit ends the loop if the download hangs, and the inner 10 second limit does
    // the same for a missing answer, so a blocked thread fails the test instead of freezing it.
    while (!fetching.isReady() && whole.elapsed() < 60'000) {
        socket.write("GET /ping HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                     "\r\n\r\n");
        QElapsedTimer asked;
        asked.start();
        QByteArray answer;
        while (!answer.contains("pong") && asked.elapsed() < 10'000) {
            // Pumps the one event loop that the listener and this socket share with the download.
            // If the playlist were parsed on this thread, the pump would not return until the
            // parsing was over, and the delay would show up in `asked`.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            answer += socket.readAll();
        }
        ASSERT_TRUE(answer.contains("pong"));
        ++answered;
        slowest = std::max(slowest, asked.elapsed());
    }
    // At least two answers are needed to show that the loop kept turning during the download, not
    // just once at its start.
    EXPECT_GT(answered, 1);
    const auto result = runTask(std::move(fetching));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind(), FailureKind::Decoding);
    EXPECT_EQ(result.failure().message(), "Playlist lists more than 100000 segments");
    EXPECT_TRUE(isPlaylistRefusedForSize(result.failure()));
    EXPECT_TRUE(filesInFormatDir().empty());
    // The margin of a full second is wide enough for a busy machine, yet still catches a long
    // hold-up of the loop.
    EXPECT_LT(slowest, 1000);
}

TEST_F(SegmentDownloaderTest, APlaylistPastTheAnswerCapIsRefusedForItsSizeAndWritesNothing)
{
    QByteArray huge = "#EXTM3U\n#EXTINF:1.0,\ns0.ts\n";
    // The body passes the client's default cap by the 27 bytes of its opening lines. The filler is
    // one long comment line, so the playlist would otherwise be valid with a single segment and
    // its size is the reason for refusal.
    huge += QByteArray(HttpClientOptions{}.maxBodyBytes, '#');
    m_box.peer().script("/hls/m1/stream.m3u8", ok(huge));
    auto downloader = make();
    const auto result = fetchPlaylist(*downloader, "stream.m3u8", "playlist-vod.m3u8");
    ASSERT_FALSE(result.ok());
    // Being cut off by the body cap and listing too many segments must both count as a refusal for
    // size, although they are detected at different stages.
    EXPECT_TRUE(isPlaylistRefusedForSize(result.failure())) << result.failure().toString();
    EXPECT_TRUE(filesInFormatDir().empty());
}

TEST_F(SegmentDownloaderTest, ARelativeSegmentPathIsStoredAndListedUnderItsName)
{
    // Each entry shrinks to its last path component. Percent-encoding is kept, so "a%20b.ts" is
    // not decoded, and the CRLF after it comes out as a plain line feed.
    EXPECT_EQ(SegmentDownloader::localizePlaylist(
                  "#EXTM3U\n#EXTINF:2,\n../../x.ts\n#EXTINF:2,\nsub/a%20b.ts\r\n#EXTINF:2,\n"
                  "plain.ts\n"),
              "#EXTM3U\n#EXTINF:2,\nx.ts\n#EXTINF:2,\na%20b.ts\n#EXTINF:2,\nplain.ts\n");

    auto downloader = make();
    m_box.peer().script("/hls/m1/stream.m3u8",
                        ok("#EXTM3U\n#EXTINF:2.0,\n../../x.ts\n#EXT-X-ENDLIST\n"));
    // Wherever the client resolves "../../" to, the box has the file.
    m_box.peer().responder = [](const RecordedRequest &request) -> std::optional<FakeReply> {
        // Matches by ending, so any resolved form of the path gets the segment; other paths return
        // nothing here, which leaves the playlist to its script.
        if (request.path().ends_with("/x.ts"))
            return ok(tsBody(2));
        return std::nullopt;
    };
    ASSERT_TRUE(fetchPlaylist(*downloader, "stream.m3u8", "playlist-vod.m3u8").ok());
    ASSERT_TRUE(segment(*downloader, "../../x.ts").ok());
    // The offline copy names the file that is there, so the local handler serves it.
    const auto offline = readText(formatDir() / "playlist-vod.m3u8");
    // The line feeds on both sides matter: an entry still written as "../../x.ts" contains "x.ts"
    // too, but not directly after a line break.
    EXPECT_NE(offline.find("\nx.ts\n"), std::string::npos) << offline;
    EXPECT_TRUE(fs::exists(formatDir() / "x.ts"));
}
