/*
 * Tests the host side of presenting on a second display at three depths. Most tests send method
 * calls through `m_fromApp` to a PresentationChannel built on fake screens and fake engines, then
 * read the reply, the calls that came back over `m_toApp` and the log each engine leaves. One test
 * puts the real engine factory behind the same channel, with entries that fail at once or later.
 * The last fixture opens two real windows and runs the whole loop from the service through the
 * host to the mirror and back, with fake players in place of the video library.
 */
#include "app/shared/presentation/active_playback_registry.h"
#include "app/shared/presentation/presentation_service.h"
#include "core/async/timer_source.h"
#include "crdt/document/crdt_document.h"
#include "domain/crdt/crdt_materializer.h"
#include "host/presentation_channel.h"
#include "host/presentation_window.h"
#include "host/qml_presentation_engine.h"
#include "tests/app/features/presentation/fake_video_player.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>
#include <QWindow>

#include <fstream>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// A screen list that tests edit directly. Edits are silent until `change()` emits the signal, so
// several of them can be made to look like one system event.
class FakeScreens : public PresentationScreenSource
{
public:
    std::vector<PresentationScreen> list;
    std::optional<std::string> windowScreen;
    std::optional<std::string> mainScreen;

    std::vector<PresentationScreen> screens() const override { return list; }
    std::optional<std::string> screenIdOf(const QWindow &) const override { return windowScreen; }
    std::optional<std::string> mainScreenId() const override { return mainScreen; }
    void change() { Q_EMIT screensChanged(); }
};

/// What a fake engine did; outlives the engine, so tests see that it was destroyed.
struct EngineLog
{
    std::int64_t viewId = 0;
    std::optional<std::string> shownOn;
    int raised = 0;
    bool destroyed = false;
    QVariantList snapshots;
    // Kept in the log so that a test can play the window closing itself.
    std::function<void()> onClose;
    // Points into the living engine and is null once that engine is destroyed.
    MethodChannel *fromMirror = nullptr;
};

class FakeEngine : public PresentationEngine
{
public:
    FakeEngine(std::shared_ptr<EngineLog> log) : m_log(std::move(log))
    {
        m_log->fromMirror = &m_fromMirror;
        // The handler captures the shared log and not the engine. Other methods are answered with
        // success but leave no trace.
        m_toMirror.setHandler([log = m_log](const MethodCall &call) {
            if (call.method == "snapshot")
                log->snapshots.push_back(call.arguments);
            return MethodReply::success();
        });
    }
    ~FakeEngine() override
    {
        m_log->destroyed = true;
        // The channel dies with this engine, so the log must not keep pointing at it.
        m_log->fromMirror = nullptr;
    }
    std::int64_t viewId() const override { return m_log->viewId; }
    MethodChannel &surfaceFromMirror() override { return m_fromMirror; }
    MethodChannel &surfaceToMirror() override { return m_toMirror; }
    void showOn(const PresentationScreen &screen) override { m_log->shownOn = screen.id; }
    void raise() override { ++m_log->raised; }
    void orderOut() override {}
    void setOnClose(std::function<void()> onClose) override { m_log->onClose = std::move(onClose); }

private:
    std::shared_ptr<EngineLog> m_log;
    MethodChannel m_fromMirror{"zavro/presentation_surface"};
    MethodChannel m_toMirror{"zavro/presentation_surface"};
};

// Width and height are logical pixels; `ratio` turns them into the device pixels the app is told.
PresentationScreen screen(std::string id, int width, int height, double ratio = 1.0)
{
    return {id, "Screen " + id, QRect(0, 0, width, height), ratio, nullptr};
}

// An entry as "listDisplays" should return it, already in device pixels: `screen("tv", 1920, 1080,
// 2.0)` corresponds to `display("tv", 3840, 2160)`.
QVariantMap display(const char *id, qint64 width, qint64 height)
{
    return {{"id", id}, {"name", QString("Screen ") + id}, {"width", width}, {"height", height}};
}

QVariantMap presentArgs(const char *id)
{
    return {{"displayId", id}};
}

class PresentationChannelTest : public ::testing::Test
{
protected:
    PresentationChannelTest()
    {
        // The beamer stands last, which the unplugging test relies on when it pops the list. With
        // no window screen set, "main" counts as the app's own screen and is not offered.
        m_screens.list = {screen("main", 1440, 900, 2.0), screen("tv", 1920, 1080, 2.0),
                          screen("beamer", 1280, 800)};
        m_screens.mainScreen = "main";
        m_toApp.setHandler([this](const MethodCall &call) {
            // Method names are recorded in arrival order. An acknowledgement is answered with
            // `m_appReply`, so a test can check that the app's own answer travels back to the
            // mirror.
            m_appCalls.push_back(call.method);
            if (call.method == "snapshotApplied") {
                m_acknowledged.push_back(call.arguments);
                return m_appReply;
            }
            return MethodReply::success();
        });
    }

    PresentationChannel &channel()
    {
        // Built on first use, so a test can change the screens first or put a differently built
        // channel into `m_channel`, which is then kept.
        if (!m_channel)
            m_channel =
                std::make_unique<PresentationChannel>(nullptr, &m_primaryEngine, m_fromApp, m_toApp,
                                                      m_screens, [this] { return startEngine(); });
        return *m_channel;
    }

    // The factory handed to the channel. The fixture shares each log with its engine, so
    // `m_engines[n]` stays readable after engine n is gone, and a failed start adds no log.
    Result<std::unique_ptr<PresentationEngine>> startEngine()
    {
        if (m_engineFails)
            return Failure::unknown("no engine");
        auto log = std::make_shared<EngineLog>();
        log->viewId = ++m_lastViewId;
        m_engines.push_back(log);
        return std::unique_ptr<PresentationEngine>(std::make_unique<FakeEngine>(log));
    }

    MethodReply call(const char *method, QVariant arguments = {})
    {
        // The channel has to exist before the call, because it is what handles `m_fromApp`;
        // without one the answer is notImplemented.
        channel();
        return m_fromApp.invokeMethod(method, std::move(arguments));
    }

    MethodReply presented(qint64 viewId)
    {
        return MethodReply::success(QVariantMap{{"viewId", viewId}});
    }

    FakeScreens m_screens;
    QObject m_primaryEngine;
    MethodChannel m_fromApp{"zavro/presentation"};
    MethodChannel m_toApp{"zavro/presentation"};
    std::vector<std::string> m_appCalls;
    QVariantList m_acknowledged;
    MethodReply m_appReply = MethodReply::success(QVariantMap{{"ok", true}});
    bool m_engineFails = false;
    // Raised before use, so the first engine gets view id 101 and the second 102. The ids in the
    // replies thereby tell a reused engine from a new one.
    std::int64_t m_lastViewId = 100;
    std::vector<std::shared_ptr<EngineLog>> m_engines;
    // Declared last and so destroyed first, while the screens, method channels and logs it works
    // with still exist.
    std::unique_ptr<PresentationChannel> m_channel;
};

} // namespace

TEST(PresentationScreens, DevicePixelsRoundHalvesAwayFromZero)
{
    EXPECT_EQ(devicePixels(1920, 2.0), 3840);
    EXPECT_EQ(devicePixels(1365, 1.5), 2048);  // 2047.5
    EXPECT_EQ(devicePixels(1001, 1.25), 1251); // 1251.25
    EXPECT_EQ(devicePixels(3, 0.5), 2);        // 1.5
    // A ratio of zero counts as 1; multiplying by it would report a display of no size.
    EXPECT_EQ(devicePixels(800, 0.0), 800);    // a screen going away reports no ratio
}

TEST_F(PresentationChannelTest, ListsEveryScreenButTheMainWindowsInDevicePixels)
{
    EXPECT_EQ(call("listDisplays"), MethodReply::success(QVariantList{
                                        display("tv", 3840, 2160), display("beamer", 1280, 800)}));
    // With just the app's own screen left the answer is an empty list, not an error.
    m_screens.list = {screen("main", 1440, 900)};
    EXPECT_EQ(call("listDisplays"), MethodReply::success(QVariantList{}));
}

TEST_F(PresentationChannelTest, TheMainWindowsScreenComesBeforeTheMainScreen)
{
    QWindow window;
    // The window sits on "tv" while the main screen is still "main". The window's screen is the
    // one left out, so "main" is now offered at 1440 x 2 = 2880 by 900 x 2 = 1800.
    m_screens.windowScreen = "tv";
    m_channel = std::make_unique<PresentationChannel>(&window, &m_primaryEngine, m_fromApp, m_toApp,
                                                      m_screens, [this] { return startEngine(); });
    EXPECT_EQ(call("listDisplays"),
              MethodReply::success(
                  QVariantList{display("main", 2880, 1800), display("beamer", 1280, 800)}));
    // "tv" is connected but holds the app's window, so it is refused just like an unknown id.
    EXPECT_EQ(call("present", presentArgs("tv")),
              MethodReply::error("display_not_found", "External display not found", "tv"));
}

TEST_F(PresentationChannelTest, PresentingTheSameDisplayAgainReusesItsEngine)
{
    EXPECT_EQ(call("present", presentArgs("tv")), presented(101));
    EXPECT_EQ(call("present", presentArgs("tv")), presented(101));
    ASSERT_EQ(m_engines.size(), 1u);
    EXPECT_EQ(m_engines[0]->shownOn, "tv");
    // One raise over both calls: the repeated request brings the existing window forward and does
    // not show it anew.
    EXPECT_EQ(m_engines[0]->raised, 1);
    EXPECT_TRUE(m_appCalls.empty());
}

TEST_F(PresentationChannelTest, AnotherDisplayReplacesThePresentationWithoutTellingTheApp)
{
    call("present", presentArgs("tv"));
    // Fills the snapshot slot, so the check on the second engine can prove that switching displays
    // clears it.
    call("updateSnapshot", QVariantMap{{"revision", 1}});
    EXPECT_EQ(call("present", presentArgs("beamer")), presented(102));
    ASSERT_EQ(m_engines.size(), 2u);
    EXPECT_TRUE(m_engines[0]->destroyed);
    EXPECT_EQ(m_engines[1]->shownOn, "beamer");
    EXPECT_TRUE(m_engines[1]->snapshots.isEmpty()); // the close emptied the slot
    // The app asked for the switch and gets the new view id as its reply, so no
    // "presentationStopped" may arrive in between.
    EXPECT_TRUE(m_appCalls.empty());
    EXPECT_EQ(channel().presentedDisplayId(), "beamer");
}

TEST_F(PresentationChannelTest, APresentCallThatCannotBeServedAnswersAnErrorAndChangesNothing)
{
    // A running presentation gives each refused call something it could wrongly disturb.
    call("present", presentArgs("tv"));
    struct Case
    {
        const char *name;
        QVariant arguments;
        MethodReply expected;
    };
    // The number 5 would convert to the string "5", so the type itself must be checked. An id that
    // is a string but names no usable display gives the other error, with the id as its details.
    const Case cases[] = {
        {"no arguments", {}, MethodReply::error("bad_args", "displayId is required")},
        {"a number", QVariantMap{{"displayId", 5}},
         MethodReply::error("bad_args", "displayId is required")},
        {"not a map", QVariantList{"tv"}, MethodReply::error("bad_args", "displayId is required")},
        {"the main screen", presentArgs("main"),
         MethodReply::error("display_not_found", "External display not found", "main")},
        {"unknown", presentArgs("nowhere"),
         MethodReply::error("display_not_found", "External display not found", "nowhere")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call("present", c.arguments), c.expected);
        EXPECT_EQ(channel().presentedDisplayId(), "tv");
        EXPECT_FALSE(m_engines[0]->destroyed);
    }
    EXPECT_EQ(m_engines.size(), 1u);
}

TEST_F(PresentationChannelTest, WithoutTheMainEngineNothingIsPresented)
{
    // The second argument is the app's own engine. With null there, the factory must not even be
    // called, which the empty `m_engines` shows.
    m_channel = std::make_unique<PresentationChannel>(nullptr, nullptr, m_fromApp, m_toApp,
                                                      m_screens, [this] { return startEngine(); });
    EXPECT_EQ(call("present", presentArgs("tv")).errorCode, "no_engine");
    EXPECT_TRUE(m_engines.empty());
}

TEST_F(PresentationChannelTest, AnEngineThatDoesNotStartLeavesNothingOpen)
{
    call("present", presentArgs("tv"));
    m_engineFails = true;
    EXPECT_EQ(
        call("present", presentArgs("beamer")),
        MethodReply::error("engine_start_failed", "Presentation engine could not be started"));
    // The old presentation is closed before the new engine starts, so a failed start cannot fall
    // back to it. The app learns this from the error reply, with no "presentationStopped".
    EXPECT_TRUE(m_engines[0]->destroyed);
    EXPECT_FALSE(channel().isPresenting());
    EXPECT_TRUE(m_appCalls.empty());
}

TEST_F(PresentationChannelTest, StopTellsTheAppOnlyWhenSomethingWasOpen)
{
    // Stopping while idle succeeds quietly, so the app may call it without knowing the state.
    EXPECT_EQ(call("stop"), MethodReply::success());
    EXPECT_TRUE(m_appCalls.empty());
    call("present", presentArgs("tv"));
    EXPECT_EQ(call("stop"), MethodReply::success());
    EXPECT_EQ(m_appCalls, std::vector<std::string>{"presentationStopped"});
    EXPECT_TRUE(m_engines[0]->destroyed);
}

TEST_F(PresentationChannelTest, SnapshotsGoToTheMirrorOnlyFromTheLatestSlotWhilePresenting)
{
    // Stored while idle, then dropped by the next presentation's start.
    call("updateSnapshot", QVariantMap{{"revision", 7}});
    call("present", presentArgs("tv"));
    auto &mirror = *m_engines[0];
    EXPECT_TRUE(mirror.snapshots.isEmpty());

    // The extra key with a nested list shows that the snapshot is passed on whole and not reduced
    // to known fields.
    const QVariantMap first{{"revision", 1}, {"extra", QVariantList{1, 2}}};
    call("updateSnapshot", first);
    ASSERT_EQ(mirror.snapshots.size(), 1);
    EXPECT_EQ(mirror.snapshots[0], first);
    // The mirror's first frame asks for the latest value again.
    EXPECT_EQ(mirror.fromMirror->invokeMethod("surfaceReady"), MethodReply::success());
    EXPECT_EQ(mirror.snapshots.size(), 2);

    // An empty update empties the slot: a later "surfaceReady" sends nothing.
    call("updateSnapshot");
    mirror.fromMirror->invokeMethod("surfaceReady");
    // Still two: the empty update itself was not forwarded either.
    EXPECT_EQ(mirror.snapshots.size(), 2);
}

TEST_F(PresentationChannelTest, OnlyAValidAcknowledgementReachesTheAppUnchanged)
{
    call("present", presentArgs("tv"));
    // Calls made on this channel play the mirror's side. The reference holds as long as the first
    // engine is presenting.
    auto &surface = *m_engines[0]->fromMirror;
    const auto bad =
        MethodReply::error("bad_args", "snapshotApplied requires revision and playbackHandleId");
    struct Case
    {
        const char *name;
        QVariant arguments;
    };
    // The bool, the floats and the text could all convert to an integer, yet none is stored as
    // one. The quint64 case is 9223372036854775808, one more than the largest int64. An empty
    // handle is refused like a missing one.
    const Case refused[] = {
        {"revision true", QVariantMap{{"revision", true}, {"playbackHandleId", "h"}}},
        {"revision 2.0", QVariantMap{{"revision", 2.0}, {"playbackHandleId", "h"}}},
        {"revision 2.0f", QVariantMap{{"revision", 2.0f}, {"playbackHandleId", "h"}}},
        {"revision -1", QVariantMap{{"revision", -1}, {"playbackHandleId", "h"}}},
        {"revision past int64",
         QVariantMap{{"revision", quint64(1) << 63}, {"playbackHandleId", "h"}}},
        {"revision text", QVariantMap{{"revision", "1"}, {"playbackHandleId", "h"}}},
        {"no revision", QVariantMap{{"playbackHandleId", "h"}}},
        {"empty handle", QVariantMap{{"revision", 1}, {"playbackHandleId", ""}}},
        {"no handle", QVariantMap{{"revision", 1}}},
        {"not a map", QVariantList{1, "h"}},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(surface.invokeMethod("snapshotApplied", c.arguments), bad);
    }
    // Refused acknowledgements are answered by the host alone and do not reach the app.
    EXPECT_TRUE(m_acknowledged.isEmpty());

    // Zero is the lowest revision accepted, and the unknown key "more" must survive the trip.
    const QVariantMap valid{{"revision", qint64(0)}, {"playbackHandleId", "h"}, {"more", 1}};
    EXPECT_EQ(surface.invokeMethod("snapshotApplied", valid), m_appReply);
    EXPECT_EQ(m_acknowledged, QVariantList{valid});
    // An error from the app goes back to the mirror as it is; the host does not replace it with
    // its own.
    m_appReply = MethodReply::error("late", "too late");
    EXPECT_EQ(surface.invokeMethod("snapshotApplied", valid), m_appReply);
    EXPECT_EQ(surface.invokeMethod("whatever"), MethodReply::notImplemented());
}

TEST_F(PresentationChannelTest, UnpluggingThePresentedDisplayStopsBeforeListingTheRest)
{
    call("present", presentArgs("tv"));
    std::vector<QVariant> listed;
    // Replaces the fixture's handler in order to keep the display lists as well. It holds `listed`
    // by reference, so it must not be called after the test body ends.
    m_toApp.setHandler([&](const MethodCall &call) {
        m_appCalls.push_back(call.method);
        if (call.method == "displaysChanged")
            listed.push_back(call.arguments);
        return MethodReply::success();
    });
    m_screens.list.pop_back(); // the beamer goes: only the list changes
    m_screens.change();
    EXPECT_EQ(m_appCalls, std::vector<std::string>{"displaysChanged"});
    EXPECT_TRUE(channel().isPresenting());

    // Now the presented "tv" is gone too.
    m_screens.list = {screen("main", 1440, 900)};
    m_screens.change();
    // The stop has to come before the second list, so the app does not receive a list lacking a
    // display it still believes is in use.
    EXPECT_EQ(m_appCalls, (std::vector<std::string>{"displaysChanged", "presentationStopped",
                                                    "displaysChanged"}));
    EXPECT_EQ(listed.back(), QVariant(QVariantList{}));
    EXPECT_TRUE(m_engines[0]->destroyed);
}

TEST_F(PresentationChannelTest, AWindowThatClosesItselfEndsThePresentationAndTellsTheApp)
{
    call("present", presentArgs("tv"));
    call("updateSnapshot", QVariantMap{{"revision", 1}});
    ASSERT_TRUE(m_engines[0]->onClose);
    // The call destroys the engine. Running a copy keeps the function alive even if the logged one
    // is replaced meanwhile.
    auto onClose = m_engines[0]->onClose;
    onClose();
    EXPECT_EQ(m_appCalls, std::vector<std::string>{"presentationStopped"});
    EXPECT_TRUE(m_engines[0]->destroyed);
    EXPECT_FALSE(channel().isPresenting());
    // The next presentation starts with an empty slot.
    call("present", presentArgs("tv"));
    EXPECT_TRUE(m_engines[1]->snapshots.isEmpty());
}

TEST_F(PresentationChannelTest, DestroyingTheChannelEndsThePresentationAndLeavesTheAppUnanswered)
{
    call("present", presentArgs("tv"));
    m_channel.reset();
    EXPECT_TRUE(m_engines[0]->destroyed);
    EXPECT_TRUE(m_appCalls.empty());
    // `m_fromApp` outlives the channel, whose destruction must take its handler away; a handler
    // left behind would run on a dead object.
    EXPECT_EQ(m_fromApp.invokeMethod("listDisplays"), MethodReply::notImplemented());
}

TEST(PresentationWindow, AWindowManagerCloseOnlyHidesItAndSaysSo)
{
    PresentationWindow window;
    EXPECT_TRUE(window.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    window.show();
    QSignalSpy requested(&window, &PresentationWindow::closeRequested);
    // `close()` returns false because the window refuses the close event. It hides itself and
    // emits the signal, which leaves its destruction to the owner.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(requested.count(), 1);
    EXPECT_FALSE(window.isVisible());
}

namespace {

QCoro::Task<Result<RunningEntry>> failsAtOnce(EngineContext)
{
    // There is no suspension before this line and QCoro starts tasks eagerly, so the failure is
    // known while "present" is still being answered.
    co_return Failure::unknown("the mirror did not load");
}

QCoro::Task<Result<RunningEntry>> failsAfterWaiting(EngineContext)
{
    // Suspending here returns control to the factory, so "present" succeeds first and the failure
    // arrives from the event loop.
    co_await QCoro::sleepFor(std::chrono::milliseconds{20});
    co_return Failure::unknown("the mirror did not load");
}

} // namespace

TEST_F(PresentationChannelTest, AStartUpThatFailsAtOnceAnswersEngineStartFailedAndALaterOneStops)
{
    m_channel = std::make_unique<PresentationChannel>(
        nullptr, &m_primaryEngine, m_fromApp, m_toApp, m_screens,
        qmlPresentationEngineFactory({}, &failsAtOnce));
    EXPECT_EQ(
        call("present", presentArgs("tv")),
        MethodReply::error("engine_start_failed", "Presentation engine could not be started"));
    EXPECT_FALSE(channel().isPresenting());
    EXPECT_TRUE(m_appCalls.empty());

    // Once the engine is running the App has its view id; the failure then ends the presentation
    // as a closed window does. The first channel goes first: it clears the App's handler.
    m_channel.reset();
    m_channel = std::make_unique<PresentationChannel>(
        nullptr, &m_primaryEngine, m_fromApp, m_toApp, m_screens,
        qmlPresentationEngineFactory({}, &failsAfterWaiting));
    // The view id comes from a real engine here and cannot be predicted, so just the kind of reply
    // is compared.
    EXPECT_EQ(call("present", presentArgs("tv")).kind, MethodReply::Kind::Success);
    EXPECT_TRUE(channel().isPresenting());
    // The delayed failure comes from a timer, so events must be processed until it has ended the
    // presentation.
    EXPECT_TRUE(zavro::test::runUntil([&] { return !channel().isPresenting(); }));
    EXPECT_EQ(m_appCalls, std::vector<std::string>{"presentationStopped"});
}

namespace {

/// The mirror's player in the two-window test; the entry below can take no capture.
zavro::test::PlayerLog *mirrorPlayer = nullptr;

/// "presentationMain" with the fake video library, so the mirror runs without libmpv.
QCoro::Task<Result<RunningEntry>> mirrorWithFakePlayer(EngineContext context)
{
    // The video hooks are replaced before `presentationMain` receives the context; the rest of the
    // mirror's start-up stays real.
    context.video.initSecondaryEngine = [](ServiceLocator &) -> QCoro::Task<> { co_return; };
    context.video.createPlayer = [](const std::string &) {
        // Player and viewport write to the same log through the global pointer, so it must be set
        // before the engine starts and stay valid until the engine is gone.
        return std::make_unique<zavro::test::FakePlayer>(*mirrorPlayer);
    };
    context.video.createViewPort = [] {
        return std::make_unique<zavro::test::FakeViewPort>(*mirrorPlayer);
    };
    // Attaching does nothing, so the mirror window draws no video picture.
    context.video.attachVideoView = [](QQuickItem &, ZavroVideoPlayerController &,
                                       ZavroViewPortController &, const std::string &) {};
    auto running = presentationMain(std::move(context));
    co_return co_await std::move(running);
}

/// The mirror's leases are held on the one handle of the fixture video's loopback URL.
class FixtureGateway : public PresentationMirrorGateway
{
public:
    std::string url;
    // Leases currently held; a test reads it to see whether they were given back.
    std::vector<std::string> held;

    std::optional<std::string> identityForUrl(const std::string &candidate) const override
    {
        // The url must match exactly; any other one has no handle.
        return candidate == url ? std::optional<std::string>("h1") : std::nullopt;
    }
    Result<std::string> acquireMirror(const std::string &handleId) override
    {
        // The number comes from how many leases are held now: with none held, "h1" gives "h1:1",
        // and after its release the next one is "h1:1" again.
        held.push_back(handleId + ":" + std::to_string(held.size() + 1));
        return held.back();
    }
    void release(const std::string &leaseId) override { std::erase(held, leaseId); }
};

/// The first video of the session fixture the materialiser tests read.
VideoInfo fixtureVideo(std::string *sessionTitle)
{
    std::ifstream in(std::string{ZAVRO_FIXTURES_DIR} + "/domain/session_two_cameras.json");
    const auto documents = nlohmann::ordered_json::parse(in);
    std::vector<CrdtDocument> read;
    for (const auto &json : documents)
        read.push_back(CrdtDocument::fromJson(json).value());
    // The first document is the session and the rest are its children, so the fixture file must
    // hold at least one document.
    const std::vector<CrdtDocument> children(read.begin() + 1, read.end());
    const auto session =
        CrdtMaterializer().materializeSessionWithChildren(read[0], children).value();
    *sessionTitle = session.title;
    // Throws when the session has no video, which fails the test early and not on an empty mirror.
    const auto &video = session.videos.at(0);
    VideoInfo info{video.id, {double(video.width.value_or(0)), double(video.height.value_or(0))}};
    // The path carries "h1", the handle the gateway gives for this url.
    info.vodUrl = "http://127.0.0.1:8249/playback/v1/h1/" + video.id + "/vod/manifest.m3u8";
    return info;
}

// Two windows as the desktop program has them: the workspace's and the presentation window the
// host opens on the second display, whose own engine runs the mirror. The workspace's player and
// viewport are registered as the active playback, as the workspace page does; the service
// publishes the registry's snapshot of the fixture session through the host's channel.
class PresentationTwoWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before any engine can start, since the mirror's entry reads the pointer when it
        // creates its player.
        mirrorPlayer = &m_player;
        m_video = fixtureVideo(&m_title);
        // Without this match the gateway would find no handle for the playing video and there
        // would be no lease to check.
        m_gateway.url = *m_video.vodUrl;
        m_screens.list = {screen("main", 1280, 720), screen("tv", 960, 540)};
        m_screens.mainScreen = "main";

        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nApplicationWindow { "
                          "required property string title; width: 640; height: 360; "
                          "visible: true; color: \"#1B2329\"\n"
                          "Label { anchors.centerIn: parent; color: \"white\"; "
                          "font.pixelSize: 24; text: title } }\n",
                          QUrl());
        // `qobject_cast` gives null if creation fails or the root is no window; the assertion then
        // prints the QML errors.
        m_workspace.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{"title", QString::fromStdString(m_title + " — " + m_video.id)}})));
        ASSERT_TRUE(m_workspace) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_workspace.get()));

        // Host and service each look up their two method channels by their own `channelName` in
        // the same registries, so they meet only while both names agree.
        m_channel = std::make_unique<PresentationChannel>(
            m_workspace.get(), &m_engine, m_appToHost.channel(PresentationChannel::channelName),
            m_hostToApp.channel(PresentationChannel::channelName), m_screens,
            qmlPresentationEngineFactory({QStringLiteral(ZAVRO_QML_IMPORT_DIR)},
                                         &mirrorWithFakePlayer));
        // Manual timers and a fixed clock keep the publishing under the test's control: nothing is
        // sent by a tick until `advance` is called.
        m_service = std::make_unique<NativePresentationService>(
            m_appToHost.channel(NativePresentationService::channelName),
            m_hostToApp.channel(NativePresentationService::channelName), m_gateway,
            [this] { return m_registry.currentSnapshot(); }, m_available.stream(), m_timers,
            [] { return std::chrono::system_clock::time_point{1'700'000'000'000ms}; });
        // Runs after the host's channel is built, so whatever the service asks of the host finds a
        // handler.
        m_service->init();
    }
    void TearDown() override
    {
        // The service goes before the host it talks to. The host then ends the mirror's engine,
        // and the pointer that engine uses is cleared last.
        m_service.reset();
        m_channel.reset();
        mirrorPlayer = nullptr;
    }

    QQuickWindow *presentationWindow() const
    {
        // The host keeps its window to itself, so the test finds it by type among the open
        // windows. Null means nothing is being presented.
        for (auto *window : QGuiApplication::topLevelWindows())
            if (auto *shown = qobject_cast<PresentationWindow *>(window))
                return shown;
        return nullptr;
    }
    static void save(QQuickWindow *window, const QString &name)
    {
        // Lets pending changes reach the scene before it is grabbed.
        QCoreApplication::processEvents();
        const auto path = QDir(zavro::test::testArtifactsDir()).filePath(name + ".png");
        EXPECT_TRUE(window->grabWindow().save(path)) << path.toStdString();
    }

    zavro::test::PlayerLog m_player;
    std::string m_title;
    VideoInfo m_video;
    FixtureGateway m_gateway;
    FakeScreens m_screens;
    BehaviorSubject<bool> m_available{true};
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    // Separate from `m_player`, so the loads and seeks of the mirror are not mixed with those of
    // the workspace.
    zavro::test::PlayerLog m_workspaceLog;
    zavro::test::FakePlayer m_workspacePlayer{m_workspaceLog};
    zavro::test::FakeViewPort m_workspaceView{m_workspaceLog};
    ActivePlaybackRegistry m_registry;
    // The channels outlive the host's channel and the service that hold them.
    MethodChannelRegistry m_appToHost;
    MethodChannelRegistry m_hostToApp;
    // Declared before the window made from it, so the window is destroyed first.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_workspace;
    std::unique_ptr<PresentationChannel> m_channel;
    std::unique_ptr<NativePresentationService> m_service;
};

} // namespace

TEST_F(PresentationTwoWindowsTest, TheMirrorFollowsTheWorkspacesSnapshotOfTheFixtureSession)
{
    ZavroVideoPlayerValue playing;
    playing.status = ZavroVideoPlayerStatus::kSuccess;
    playing.video = m_video;
    m_workspacePlayer.publish(playing);
    // The position is set on the log behind the fake player; the snapshot picks it up, and the
    // mirror is later expected to open there.
    m_workspaceLog.position = 42'000ms;
    m_registry.registerPlayback({&m_workspacePlayer, &m_workspaceView});
    // The workspace's own screen is left out, which leaves "tv".
    ASSERT_EQ(m_service->displays().size(), 1u);
    m_service->present("tv");
    ASSERT_EQ(m_service->state(), ExternalDisplayState::Presenting);
    auto *mirror = presentationWindow();
    ASSERT_TRUE(mirror);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mirror));
    // The window fills the 960 by 540 screen.
    EXPECT_EQ(mirror->geometry().size(), QSize(960, 540));

    // The forced first snapshot opens the fixture's video at its position, and the mirror's
    // acknowledgement comes back through the host: the lease is kept.
    ASSERT_TRUE(zavro::test::runUntil([&] { return !m_player.loads.empty(); }));
    EXPECT_EQ(m_player.loads, std::vector<std::string>{m_video.id});
    EXPECT_EQ(m_player.loadSeeks.at(0), 42'000ms);
    // The load alone does not prove the way back, so the test waits separately for the lease to
    // become active.
    ASSERT_TRUE(zavro::test::runUntil([&] { return m_service->activeLease().has_value(); }));
    EXPECT_EQ(m_gateway.held, std::vector<std::string>{"h1:1"});
    save(m_workspace.get(), "presentation_two_windows_workspace");
    save(mirror, "presentation_two_windows_mirror");

    // The workspace seeks; the next tick publishes it and the mirror follows without reopening.
    zavro::test::runTask(m_workspacePlayer.seekTo(90'000ms));
    // The seek by itself publishes nothing here; one interval of manual time makes the service
    // take a new snapshot.
    m_timers->advance(NativePresentationService::publishInterval);
    ASSERT_TRUE(zavro::test::runUntil([&] { return !m_player.seeks.empty(); }));
    EXPECT_EQ(m_player.seeks.back(), 90'000ms);
    // Still one load: the same video at a new position is a seek, not a reopening.
    EXPECT_EQ(m_player.loads.size(), 1u);

    // Stopping closes the window and tells the service.
    m_service->stop();
    // Checked without waiting: the host has closed and the service has heard of it by the time
    // `stop()` returns.
    EXPECT_FALSE(m_channel->isPresenting());
    EXPECT_EQ(m_service->state(), ExternalDisplayState::Available);
    // The lease must be given back on stopping, or the handle would stay held with no mirror using
    // it.
    EXPECT_TRUE(m_gateway.held.empty());
}
