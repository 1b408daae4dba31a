#include "host/presentation_channel.h"
#include "host/presentation_window.h"
#include "host/qml_presentation_engine.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QVariantMap>
#include <QWindow>

using namespace zavro;

namespace {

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
    std::function<void()> onClose;
    MethodChannel *fromMirror = nullptr;
};

class FakeEngine : public PresentationEngine
{
public:
    FakeEngine(std::shared_ptr<EngineLog> log) : m_log(std::move(log))
    {
        m_log->fromMirror = &m_fromMirror;
        m_toMirror.setHandler([log = m_log](const MethodCall &call) {
            if (call.method == "snapshot")
                log->snapshots.push_back(call.arguments);
            return MethodReply::success();
        });
    }
    ~FakeEngine() override
    {
        m_log->destroyed = true;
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

PresentationScreen screen(std::string id, int width, int height, double ratio = 1.0)
{
    return {id, "Screen " + id, QRect(0, 0, width, height), ratio, nullptr};
}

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
        m_screens.list = {screen("main", 1440, 900, 2.0), screen("tv", 1920, 1080, 2.0),
                          screen("beamer", 1280, 800)};
        m_screens.mainScreen = "main";
        m_toApp.setHandler([this](const MethodCall &call) {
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
        if (!m_channel)
            m_channel =
                std::make_unique<PresentationChannel>(nullptr, &m_primaryEngine, m_fromApp, m_toApp,
                                                      m_screens, [this] { return startEngine(); });
        return *m_channel;
    }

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
    std::int64_t m_lastViewId = 100;
    std::vector<std::shared_ptr<EngineLog>> m_engines;
    std::unique_ptr<PresentationChannel> m_channel;
};

} // namespace

TEST(PresentationScreens, DevicePixelsRoundHalvesAwayFromZero)
{
    EXPECT_EQ(devicePixels(1920, 2.0), 3840);
    EXPECT_EQ(devicePixels(1365, 1.5), 2048);  // 2047.5
    EXPECT_EQ(devicePixels(1001, 1.25), 1251); // 1251.25
    EXPECT_EQ(devicePixels(3, 0.5), 2);        // 1.5
    EXPECT_EQ(devicePixels(800, 0.0), 800);    // a screen going away reports no ratio
}

TEST_F(PresentationChannelTest, ListsEveryScreenButTheMainWindowsInDevicePixels)
{
    EXPECT_EQ(call("listDisplays"), MethodReply::success(QVariantList{
                                        display("tv", 3840, 2160), display("beamer", 1280, 800)}));
    m_screens.list = {screen("main", 1440, 900)};
    EXPECT_EQ(call("listDisplays"), MethodReply::success(QVariantList{}));
}

TEST_F(PresentationChannelTest, TheMainWindowsScreenComesBeforeTheMainScreen)
{
    QWindow window;
    m_screens.windowScreen = "tv";
    m_channel = std::make_unique<PresentationChannel>(&window, &m_primaryEngine, m_fromApp, m_toApp,
                                                      m_screens, [this] { return startEngine(); });
    EXPECT_EQ(call("listDisplays"),
              MethodReply::success(
                  QVariantList{display("main", 2880, 1800), display("beamer", 1280, 800)}));
    EXPECT_EQ(call("present", presentArgs("tv")),
              MethodReply::error("display_not_found", "External display not found", "tv"));
}

TEST_F(PresentationChannelTest, PresentingTheSameDisplayAgainReusesItsEngine)
{
    EXPECT_EQ(call("present", presentArgs("tv")), presented(101));
    EXPECT_EQ(call("present", presentArgs("tv")), presented(101));
    ASSERT_EQ(m_engines.size(), 1u);
    EXPECT_EQ(m_engines[0]->shownOn, "tv");
    EXPECT_EQ(m_engines[0]->raised, 1);
    EXPECT_TRUE(m_appCalls.empty());
}

TEST_F(PresentationChannelTest, AnotherDisplayReplacesThePresentationWithoutTellingTheApp)
{
    call("present", presentArgs("tv"));
    call("updateSnapshot", QVariantMap{{"revision", 1}});
    EXPECT_EQ(call("present", presentArgs("beamer")), presented(102));
    ASSERT_EQ(m_engines.size(), 2u);
    EXPECT_TRUE(m_engines[0]->destroyed);
    EXPECT_EQ(m_engines[1]->shownOn, "beamer");
    EXPECT_TRUE(m_engines[1]->snapshots.isEmpty()); // the close emptied the slot
    EXPECT_TRUE(m_appCalls.empty());
    EXPECT_EQ(channel().presentedDisplayId(), "beamer");
}

TEST_F(PresentationChannelTest, APresentCallThatCannotBeServedAnswersAnErrorAndChangesNothing)
{
    call("present", presentArgs("tv"));
    struct Case
    {
        const char *name;
        QVariant arguments;
        MethodReply expected;
    };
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
    EXPECT_TRUE(m_engines[0]->destroyed);
    EXPECT_FALSE(channel().isPresenting());
    EXPECT_TRUE(m_appCalls.empty());
}

TEST_F(PresentationChannelTest, StopTellsTheAppOnlyWhenSomethingWasOpen)
{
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
    EXPECT_EQ(mirror.snapshots.size(), 2);
}

TEST_F(PresentationChannelTest, OnlyAValidAcknowledgementReachesTheAppUnchanged)
{
    call("present", presentArgs("tv"));
    auto &surface = *m_engines[0]->fromMirror;
    const auto bad =
        MethodReply::error("bad_args", "snapshotApplied requires revision and playbackHandleId");
    struct Case
    {
        const char *name;
        QVariant arguments;
    };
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
    EXPECT_TRUE(m_acknowledged.isEmpty());

    const QVariantMap valid{{"revision", qint64(0)}, {"playbackHandleId", "h"}, {"more", 1}};
    EXPECT_EQ(surface.invokeMethod("snapshotApplied", valid), m_appReply);
    EXPECT_EQ(m_acknowledged, QVariantList{valid});
    m_appReply = MethodReply::error("late", "too late");
    EXPECT_EQ(surface.invokeMethod("snapshotApplied", valid), m_appReply);
    EXPECT_EQ(surface.invokeMethod("whatever"), MethodReply::notImplemented());
}

TEST_F(PresentationChannelTest, UnpluggingThePresentedDisplayStopsBeforeListingTheRest)
{
    call("present", presentArgs("tv"));
    std::vector<QVariant> listed;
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

    m_screens.list = {screen("main", 1440, 900)};
    m_screens.change();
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
    EXPECT_EQ(m_fromApp.invokeMethod("listDisplays"), MethodReply::notImplemented());
}

TEST(PresentationWindow, AWindowManagerCloseOnlyHidesItAndSaysSo)
{
    PresentationWindow window;
    EXPECT_TRUE(window.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    window.show();
    QSignalSpy requested(&window, &PresentationWindow::closeRequested);
    EXPECT_FALSE(window.close());
    EXPECT_EQ(requested.count(), 1);
    EXPECT_FALSE(window.isVisible());
}

namespace {

QCoro::Task<Result<RunningEntry>> failsAtOnce(EngineContext)
{
    co_return Failure::unknown("the mirror did not load");
}

QCoro::Task<Result<RunningEntry>> failsAfterWaiting(EngineContext)
{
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
    EXPECT_EQ(call("present", presentArgs("tv")).kind, MethodReply::Kind::Success);
    EXPECT_TRUE(channel().isPresenting());
    EXPECT_TRUE(zavro::test::runUntil([&] { return !channel().isPresenting(); }));
    EXPECT_EQ(m_appCalls, std::vector<std::string>{"presentationStopped"});
}
