/*
 * Checks how a guest finds the stream to play on another team's box: the resolver asks the box for
 * its info and its recordings, picks one recording of the session and decides which of its
 * playlist URLs may be used. A FakeBox answers over real HTTP on the local machine, so requests,
 * headers and refusals are those of an actual exchange. Each test sets the recordings first and
 * then calls resolve, because the box answers with whatever was set last.
 */
#include "data/repositories/box/guest_box_resolver_impl.h"

#include "core/log/log_hub.h"
#include "tests/fakes/fake_box.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// The first test searches the log history for this text, so it must not be a word that could turn
// up in a message for another reason.
constexpr const char *guestKey = "guest-key-7f3a";

/// The opposing team's box on 127.0.0.1: it answers only with the right guest key.
class GuestBoxResolverTest : public ::testing::Test
{
protected:
    GuestBoxResolverTest() : m_box("guest-box-9") { m_box.requireGuestKey(guestKey); }

    // The address is built from the running box, since the playlist rules compare a URL with the
    // box that was asked.
    std::string own(const std::string &file) const { return m_box.baseUrl() + "/" + file; }
    ordered_json cam() const { return FakeBox::camera(3, "Tribune", "rtsp://127.0.0.1/main"); }
    // Fills in playlist URLs on the fake box when none are given. An empty url is replaced as
    // well, so a test that needs a truly empty one has to set the key on the returned JSON. For
    // vod only nullopt is replaced; an empty text would be kept.
    ordered_json rec(std::string uuid, std::string session, std::string start, std::string type,
                     std::string url = {}, std::optional<std::string> vod = {}) const
    {
        return FakeBox::recording(std::move(uuid), cam(), std::move(session), std::move(start),
                                  std::move(type), url.empty() ? own("live.m3u8") : url,
                                  vod.value_or(own("vod.m3u8")));
    }
    // Each call uses a new resolver, so nothing is carried over from an earlier one. The resolver
    // is a local that outlives the task, because runTask delivers the result before this function
    // returns. The session is fixed, and recordings count only if they carry "their-session".
    Result<GuestLiveStream> resolve(std::string box, std::string key = guestKey)
    {
        GuestBoxResolverImpl resolver;
        return runTask(resolver.resolve(std::move(box), "their-session", std::move(key)), 20s);
    }
    std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(m_box.port()); }

    FakeBox m_box;
};

} // namespace

TEST_F(GuestBoxResolverTest, AsksTheBoxAtItsHostAndPortUnderApiWithTheGuestKey)
{
    m_box.answerRecordings(
        ordered_json::array({rec("r-live", "their-session", "2024-03-01T10:00:00Z", "live")}));
    // The log hub is shared by the whole process; clearing it limits the search at the end to
    // messages from this test.
    LogHub::instance().clearHistory();
    // Only the host and port of the invitation's address count; a path and a query are dropped.
    for (const auto &box : {hostAndPort(), "http://" + hostAndPort() + "/ignored/path?x=1"}) {
        SCOPED_TRACE(box);
        const auto stream = resolve(box);
        ASSERT_TRUE(stream.ok()) << stream.failure().toString();
        EXPECT_EQ(stream.value().recordingId, "r-live");
        EXPECT_EQ(stream.value().name, "Tribune");
        EXPECT_TRUE(stream.value().isLive);
        EXPECT_EQ(stream.value().playlistUrl, own("live.m3u8"));
        EXPECT_EQ(stream.value().vodPlaylistUrl, own("vod.m3u8"));
        // rec passes neither a duration nor a latency, so both values come from the recording that
        // FakeBox builds.
        EXPECT_EQ(stream.value().duration, 605000ms);
        EXPECT_EQ(stream.value().latency, 1500ms);
    }
    // Collected before the call with the wrong key, whose own requests would otherwise join the
    // list. Two resolves with two requests each give four paths, info before recordings both
    // times, and none contains the invitation's "/ignored/path".
    std::vector<std::string> paths;
    for (const auto &request : m_box.peer().requests()) {
        paths.push_back(request.target);
        EXPECT_EQ(request.headers.at("x-guest-key"), guestKey);
        EXPECT_EQ(request.headers.at("accept"), "application/json");
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/api/info", "/api/recordings", "/api/info",
                                               "/api/recordings"}));

    // A refused key must come back as Unauthorized, so a caller can tell it from a session that
    // has no recording yet.
    const auto refused = resolve(hostAndPort(), "rotated-key");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().kind(), FailureKind::Unauthorized);
    // Both keys are searched for, since a failed call is logged along another path than a
    // successful one and must not reveal its key either.
    for (const auto &record : LogHub::instance().history()) {
        EXPECT_EQ(record.message.find(guestKey), std::string::npos) << record.message;
        EXPECT_EQ(record.message.find("rotated-key"), std::string::npos) << record.message;
    }
}

TEST_F(GuestBoxResolverTest, AnHttpsInvitationStaysHttps)
{
    // The fake speaks plain HTTP: a client that kept TLS sends it no readable request at all.
    const auto stream = resolve("https://" + hostAndPort() + "/x");
    ASSERT_FALSE(stream.ok());
    // The failed result alone would not say why the call failed. A count of zero rules out that
    // the resolver fell back to plain HTTP, which the fake would have understood.
    EXPECT_EQ(m_box.peer().requestCount("/api/info"), 0);
}

// Recordings of other sessions and aborted ones are left out first. Among the rest a live one wins
// whatever its age, and the start time decides only between equals.
TEST_F(GuestBoxResolverTest, ChoosesTheNewestLiveRecordingOfTheSessionElseTheNewest)
{
    struct Case
    {
        const char *name;
        ordered_json recordings;
        // Without a value the resolve must fail with NotFound.
        std::optional<std::string> chosen;
    };
    // Adds the abort time but leaves the type at "live", so it is this mark, not the type, that
    // rules the recording out.
    const auto aborted = [&](ordered_json r) {
        r["aborted_at"] = "2024-03-01T12:30:00Z";
        return r;
    };
    // The first case would also pass if the newest simply won. The second tells the rules apart:
    // the live recording from 10:00 must beat the finished one from 11:00.
    const Case cases[] = {
        {"a newer live one over a finished one",
         {rec("fin", "their-session", "2024-03-01T10:00:00Z", "finished"),
          rec("live", "their-session", "2024-03-01T11:00:00Z", "live")},
         "live"},
        {"an older live one over a newer finished one",
         {rec("live", "their-session", "2024-03-01T10:00:00Z", "live"),
          rec("fin", "their-session", "2024-03-01T11:00:00Z", "finished")},
         "live"},
        {"of two finished ones the newer",
         {rec("old", "their-session", "2024-03-01T10:00:00Z", "finished"),
          rec("new", "their-session", "2024-03-01T11:00:00Z", "finished")},
         "new"},
        {"other sessions never count",
         {rec("mine", "their-session", "2024-03-01T09:00:00Z", "finished"),
          rec("other", "another-session", "2024-03-01T11:00:00Z", "live")},
         "mine"},
        {"an aborted one is never chosen, even alone",
         {aborted(rec("gone", "their-session", "2024-03-01T12:00:00Z", "live"))},
         std::nullopt},
        {"nothing of the session", ordered_json::array(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_box.answerRecordings(c.recordings);
        const auto stream = resolve(hostAndPort());
        if (c.chosen) {
            ASSERT_TRUE(stream.ok()) << stream.failure().toString();
            EXPECT_EQ(stream.value().recordingId, *c.chosen);
            continue;
        }
        ASSERT_FALSE(stream.ok());
        EXPECT_EQ(stream.failure().kind(), FailureKind::NotFound);
        EXPECT_EQ(stream.failure().message(), "no recording for that session yet");
        // The failure carries the id of the box that answered, so the caller learns that the box
        // was reached and which one it was, not merely that nothing was found.
        EXPECT_EQ(guestBoxNotRecordingOf(stream.failure()), GuestBoxNotRecording{"guest-box-9"});
    }
}

// The main URL decides whether the stream can be played at all, while an unusable on-demand URL is
// merely dropped. Both must be HTTP addresses on the box that was asked.
TEST_F(GuestBoxResolverTest, PlaysOnlyHttpPlaylistsOnTheGuestBoxItself)
{
    struct Case
    {
        const char *name;
        std::string url;
        std::string vod;
        // Without a value the whole resolve must fail, and vodUri is then not looked at.
        std::optional<std::string> playlist;
        std::optional<std::string> vodUri;
    };
    const auto foreign = std::string("http://10.9.9.9:8080/live.m3u8");
    // Only an empty url falls back to the on-demand playlist. The file, other-host and rtsp cases
    // have a usable on-demand URL too and still fail, so a wrong address is never quietly replaced
    // by a working one.
    const Case cases[] = {
        {"an empty url plays from the on-demand one", "", own("vod.m3u8"), own("vod.m3u8"),
         own("vod.m3u8")},
        {"a blank on-demand url is none", own("live.m3u8"), "  ", own("live.m3u8"), std::nullopt},
        {"a foreign on-demand host is none", own("live.m3u8"), foreign, own("live.m3u8"),
         std::nullopt},
        {"a file url", "file:///etc/passwd", own("vod.m3u8"), std::nullopt, std::nullopt},
        {"another host", foreign, own("vod.m3u8"), std::nullopt, std::nullopt},
        {"no scheme", "live.m3u8", "vod.m3u8", std::nullopt, std::nullopt},
        {"rtsp is no playlist", "rtsp://127.0.0.1/live", own("vod.m3u8"), std::nullopt,
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = rec("r1", "their-session", "2024-03-01T10:00:00Z", "live");
        // Set on the finished JSON because rec would swap an empty url for the live playlist, and
        // the first case would then test nothing.
        r["url"] = c.url;
        r["url_vod"] = c.vod;
        m_box.answerRecordings(ordered_json::array({r}));
        const auto stream = resolve(hostAndPort());
        if (!c.playlist) {
            ASSERT_FALSE(stream.ok());
            EXPECT_EQ(stream.failure().kind(), FailureKind::Decoding);
            // The message is the same for each refused URL; the Decoding kind sets it apart from
            // the NotFound of a session without recordings.
            EXPECT_EQ(stream.failure().message(), "recording carries no usable playlist URL");
            continue;
        }
        ASSERT_TRUE(stream.ok()) << stream.failure().toString();
        EXPECT_EQ(stream.value().playlistUrl, *c.playlist);
        EXPECT_EQ(stream.value().vodPlaylistUrl, c.vodUri);
        // In the first case the playlist is the on-demand one, yet the stream still counts as
        // live.
        EXPECT_TRUE(stream.value().isLive) << "live comes from the type, not the URL";
    }
}
