/*
 * Drives NativePresentationService through in-memory method channels, a fake gateway and a manual
 * timer, so no real display or host is needed. m_toHost records and answers what the service asks
 * of the host, m_fromHost plays the host's calls back into the service, and advancing m_timers
 * runs the publishing tick of 250 ms. Whatever the service reads while it is set up must be in
 * place before the first service() call. For a video bound to a playback handle, the tests also
 * follow its lease from candidate to active to released.
 */
#include "app/shared/presentation/presentation_service.h"

#include "app/shared/channels/method_channel.h"
#include "core/async/timer_source.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <map>
#include <set>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// Numbers leases across all handles, so a test can tell a fresh lease from an earlier one: the
// first for h1 is "h1:1", and one for h2 taken next is "h2:2". held contains the leases not yet
// released, while acquired and released keep the history in order.
class FakeGateway : public PresentationMirrorGateway
{
public:
    std::map<std::string, std::string> handlesByUrl;
    std::set<std::string> activeHandles;
    std::set<std::string> held;
    std::vector<std::string> acquired;
    std::vector<std::string> released;
    // High-water mark of held, which still shows an overlap of two leases after one of them has
    // gone.
    std::size_t mostHeld = 0;

    std::optional<std::string> identityForUrl(const std::string &url) const override
    {
        const auto it = handlesByUrl.find(url);
        return it == handlesByUrl.end() ? std::nullopt : std::optional(it->second);
    }
    Result<std::string> acquireMirror(const std::string &handleId) override
    {
        // Refused before anything is recorded, so a failed attempt uses up no lease number.
        if (!activeHandles.contains(handleId))
            return Failure::unsupportedOperation("Playback handle is not active");
        auto lease = handleId + ":" + std::to_string(acquired.size() + 1);
        acquired.push_back(lease);
        held.insert(lease);
        mostHeld = std::max(mostHeld, held.size());
        return lease;
    }
    void release(const std::string &leaseId) override
    {
        // Recorded whether or not the lease is held, so a double release would show as a repeated
        // entry.
        released.push_back(leaseId);
        held.erase(leaseId);
    }
};

PresentationSnapshot snapshotOf(std::string url, std::chrono::milliseconds position = 0ms)
{
    PresentationSnapshot snapshot;
    snapshot.video.id = "video-1";
    snapshot.video.vodUrl = std::move(url);
    snapshot.position = position;
    return snapshot;
}

QVariantMap displayMap(const char *id, bool mirrored = false)
{
    return {
        {"id", id}, {"name", "TV"}, {"width", 3840}, {"height", 2160}, {"isMirrored", mirrored}};
}

class PresentationServiceTest : public ::testing::Test
{
protected:
    PresentationServiceTest()
    {
        // Reads m_displays at the time of the call, so a test can change the displays and then
        // send displaysChanged. Methods other than listDisplays get a bare success, and
        // updateSnapshot also leaves its arguments in m_sent.
        m_toHost.setHandler([this](const MethodCall &call) {
            m_hostCalls.push_back(call.method);
            if (call.method == "listDisplays")
                return MethodReply::success(m_displays);
            if (call.method == "updateSnapshot")
                m_sent.push_back(call.arguments.toMap());
            return MethodReply::success();
        });
        m_gateway.handlesByUrl = {{"http://127.0.0.1:9/playback/v1/h1/t/vod/manifest.m3u8", "h1"},
                                  {"http://127.0.0.1:9/playback/v1/h2/t/vod/manifest.m3u8", "h2"}};
        m_gateway.activeHandles = {"h1", "h2"};
    }

    // Builds the service on first use, which lets a test replace the handler, the displays or the
    // snapshot beforehand. The snapshot callback reads m_snapshot each time, so a later change is
    // seen at the next tick. The clock is fixed at the epoch, so it cannot make two snapshots
    // differ.
    NativePresentationService &service()
    {
        if (!m_service) {
            m_service = std::make_unique<NativePresentationService>(
                m_toHost, m_fromHost, m_gateway, [this] { return m_snapshot; }, m_feature.stream(),
                m_timers, [] { return std::chrono::system_clock::time_point{}; });
            m_service->init();
        }
        return *m_service;
    }

    // Revisions in sending order, so numbering that starts again shows as a drop, as in 1, 2, 1.
    std::vector<std::int64_t> sentRevisions() const
    {
        std::vector<std::int64_t> revisions;
        for (const auto &map : m_sent)
            revisions.push_back(map.value("revision").toLongLong());
        return revisions;
    }

    // Plays the host confirming that it applied a revision of this handle. A valid confirmation is
    // what turns the candidate lease into the active one.
    void acknowledge(const char *handle, qint64 revision)
    {
        m_fromHost.invokeMethod("snapshotApplied",
                                QVariantMap{{"playbackHandleId", handle}, {"revision", revision}});
    }

    MethodChannel m_toHost{"zavro/presentation"};
    MethodChannel m_fromHost{"zavro/presentation"};
    QVariantList m_displays{displayMap("tv")};
    std::vector<std::string> m_hostCalls;
    std::vector<QVariantMap> m_sent;
    FakeGateway m_gateway;
    // This URL is not in handlesByUrl, so a test that keeps it presents without any lease.
    std::optional<PresentationSnapshot> m_snapshot = snapshotOf("https://cdn.example/v.m3u8");
    BehaviorSubject<bool> m_feature{true};
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    // Declared last and so destroyed first, while the members its callbacks read still exist.
    std::unique_ptr<NativePresentationService> m_service;
};

} // namespace

TEST(ExternalDisplay, ReadsEachFieldOrFallsBack)
{
    struct Case
    {
        const char *name;
        QVariant map;
        ExternalDisplay expected;
    };
    // The height 2160.6 is rounded to 2161, not cut to 2160. A value of the wrong type gives the
    // default and is not converted: id 5 becomes an empty id, height true becomes 0 and isMirrored
    // 1 becomes false.
    const Case cases[] = {
        {"complete",
         QVariantMap{{"id", "a"},
                     {"name", "TV"},
                     {"width", 3840},
                     {"height", 2160.6},
                     {"isMirrored", true}},
         {"a", "TV", 3840, 2161, true}},
        {"no name", QVariantMap{{"id", "a"}}, {"a", "External display", 0, 0, false}},
        {"empty name, number id",
         QVariantMap{{"id", 5}, {"name", ""}},
         {"", "External display", 0, 0, false}},
        {"bad numbers",
         QVariantMap{{"id", "a"}, {"width", "wide"}, {"height", true}, {"isMirrored", 1}},
         {"a", "External display", 0, 0, false}},
        {"not a map", QVariantList{}, {"", "External display", 0, 0, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExternalDisplay::fromMap(c.map), c.expected);
    }
}

TEST_F(PresentationServiceTest, AHostWithoutTheChannelLeavesNothingToPresent)
{
    // Must come before service(), because the displays are already asked for while the service is
    // set up.
    m_toHost.setHandler({});
    auto &presentation = service();
    EXPECT_EQ(presentation.state(), ExternalDisplayState::None);
    presentation.present("");
    presentation.stop();
    EXPECT_EQ(presentation.state(), ExternalDisplayState::None);
}

TEST_F(PresentationServiceTest, DisplaysWithoutAnIdAreDroppedAndAMirroredOneIsNeverPresented)
{
    m_displays = {QVariantMap{{"name", "no id"}}, displayMap("mirror", true)};
    auto &presentation = service();
    ASSERT_EQ(presentation.displays().size(), 1u);
    EXPECT_EQ(presentation.state(), ExternalDisplayState::Available);
    // Drops the calls made during set-up, so the check below sees just what present causes.
    m_hostCalls.clear();
    presentation.present("mirror");
    presentation.present("elsewhere");
    EXPECT_TRUE(m_hostCalls.empty());
    EXPECT_EQ(presentation.state(), ExternalDisplayState::Available);

    m_displays = {};
    m_fromHost.invokeMethod("displaysChanged");
    m_hostCalls.clear();
    // An empty id lets the service pick a display, but here there is none to pick.
    presentation.present("");
    EXPECT_TRUE(m_hostCalls.empty());
    EXPECT_EQ(presentation.state(), ExternalDisplayState::None);
}

TEST_F(PresentationServiceTest, PublishesAForcedFirstSnapshotThenOnlyChangesEveryTick)
{
    auto &presentation = service();
    presentation.present("");
    EXPECT_EQ(presentation.state(), ExternalDisplayState::Presenting);
    EXPECT_EQ(sentRevisions(), std::vector<std::int64_t>{1});
    EXPECT_EQ(m_sent[0].value("kind"), "presentation_state_v1");

    m_timers->advance(1000ms); // paused: nothing changes, nothing goes
    EXPECT_EQ(m_sent.size(), 1u);
    m_snapshot->position = 250ms;
    // The change waits for the tick: 249 ms into the period nothing has gone out, and one more
    // millisecond sends it as revision 2.
    m_timers->advance(249ms);
    EXPECT_EQ(m_sent.size(), 1u);
    m_timers->advance(1ms);
    EXPECT_EQ(sentRevisions(), (std::vector<std::int64_t>{1, 2}));

    // After a stop the next presentation numbers from 1 again and sends the unchanged snapshot.
    presentation.stop();
    presentation.present("tv");
    EXPECT_EQ(sentRevisions(), (std::vector<std::int64_t>{1, 2, 1}));
}

TEST_F(PresentationServiceTest, AVanishedDisplayEndsPublishingSoTheNextPresentationIsNotBlank)
{
    auto &presentation = service();
    presentation.present("tv");
    m_displays = {};
    m_fromHost.invokeMethod("displaysChanged");
    EXPECT_EQ(presentation.state(), ExternalDisplayState::None);
    m_timers->advance(1000ms);
    EXPECT_EQ(m_sent.size(), 1u);

    m_displays = {displayMap("tv")};
    m_fromHost.invokeMethod("displaysChanged");
    // The snapshot has not changed since the first presentation. It is sent again only because the
    // loss of the display also ended the comparison with what was sent before, and numbering
    // restarts at 1.
    presentation.present("tv");
    EXPECT_EQ(sentRevisions(), (std::vector<std::int64_t>{1, 1}));
}

TEST_F(PresentationServiceTest, AHandleBoundVideoKeepsItsMirrorLeaseOnlyOnceAcknowledged)
{
    m_snapshot = snapshotOf("http://127.0.0.1:9/playback/v1/h1/t/vod/manifest.m3u8");
    auto &presentation = service();
    presentation.present("tv");
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].value("kind"), "presentation_state_v2");
    EXPECT_EQ(m_sent[0].value("playbackHandleId"), "h1");
    // Acquired for the first snapshot, but only a candidate until the host acknowledges it.
    EXPECT_EQ(presentation.candidateLease(), "h1:1");

    m_snapshot->position = 250ms;
    m_timers->advance(250ms); // revision 2 widens the window
    acknowledge("h1", 3);     // above the window
    acknowledge("h2", 2);     // another handle
    // Names the right handle but carries no revision, so it does not count either.
    m_fromHost.invokeMethod("snapshotApplied", QVariantMap{{"playbackHandleId", "h1"}});
    EXPECT_EQ(presentation.activeLease(), std::nullopt);

    // Five seconds without a valid acknowledgement: the lease goes, the next tick acquires anew.
    m_timers->advance(4750ms);
    // The 250 ms above and these 4750 ms add up to 5000 ms since the lease was taken. Neither
    // revision 2 nor the rejected acknowledgements restarted the wait.
    EXPECT_EQ(m_gateway.released, std::vector<std::string>{"h1:1"});
    m_timers->advance(250ms);
    EXPECT_EQ(presentation.candidateLease(), "h1:2");
    // A new lease within the same presentation continues the numbering; only a new presentation
    // goes back to 1.
    EXPECT_EQ(sentRevisions().back(), 3);

    acknowledge("h1", 3);
    EXPECT_EQ(presentation.activeLease(), "h1:2");
    EXPECT_EQ(presentation.candidateLease(), std::nullopt);
    // Twice the acknowledgement limit, which no longer applies once the lease is active.
    m_timers->advance(10s);
    EXPECT_EQ(m_gateway.held, std::set<std::string>{"h1:2"});
}

TEST_F(PresentationServiceTest, SwitchingHandlesKeepsTheOldLeaseUntilTheMirrorTakesTheNew)
{
    m_snapshot = snapshotOf("http://127.0.0.1:9/playback/v1/h1/t/vod/manifest.m3u8");
    auto &presentation = service();
    presentation.present("tv");
    acknowledge("h1", 1);
    m_snapshot = snapshotOf("http://127.0.0.1:9/playback/v1/h2/t/vod/manifest.m3u8");
    m_timers->advance(250ms);
    EXPECT_EQ(presentation.activeLease(), "h1:1");
    // Both leases are held at this point, so the handle h1 stays leased until h2 is confirmed. The
    // check of mostHeld below confirms the overlap.
    EXPECT_EQ(presentation.candidateLease(), "h2:2");
    acknowledge("h2", 2);
    EXPECT_EQ(presentation.activeLease(), "h2:2");
    EXPECT_EQ(m_gateway.released, std::vector<std::string>{"h1:1"});
    EXPECT_EQ(m_gateway.mostHeld, 2u);

    // The host's stop releases everything.
    m_fromHost.invokeMethod("presentationStopped");
    EXPECT_TRUE(m_gateway.held.empty());
    EXPECT_EQ(presentation.state(), ExternalDisplayState::Available);
}

TEST_F(PresentationServiceTest, ALeaseThatCannotBeAcquiredSendsNothingAndTriesAgain)
{
    m_snapshot = snapshotOf("http://127.0.0.1:9/playback/v1/h1/t/vod/manifest.m3u8");
    // The URL still maps to h1, but acquiring a lease for it fails. The snapshot is then held back
    // entirely and not sent without a lease.
    m_gateway.activeHandles = {};
    auto &presentation = service();
    presentation.present("tv");
    EXPECT_TRUE(m_sent.empty());
    m_gateway.activeHandles = {"h1"};
    m_timers->advance(250ms);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(presentation.candidateLease(), "h1:1");
}

TEST_F(PresentationServiceTest, SwitchingTheFeatureOffStopsThePresentation)
{
    auto &presentation = service();
    presentation.present("tv");
    m_hostCalls.clear();
    m_feature.add(false);
    EXPECT_EQ(m_hostCalls, std::vector<std::string>{"stop"});
    // The display is still connected, so the state falls back to Available and not to None.
    EXPECT_EQ(presentation.state(), ExternalDisplayState::Available);
}
