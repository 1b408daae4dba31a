/*
 * Tests several small shared pieces that do not depend on each other: the taps that unlock
 * diagnostic mode, the feature gate, the sync indicator, the download pills and the cutout
 * service. Each test builds its object on fakes or hand-set inputs, pushes a change and reads the
 * resulting property, text or signal count. Time for the taps comes from a variable the test sets,
 * so the limits can be hit to the millisecond. Settings written by the unlock arrive
 * asynchronously, which is why those checks wait with runUntil().
 */
#include "app/shared/channels/method_channel.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/side_bars/device_cutout_service.h"
#include "app/shared/views/downloads/download_progress_pills_presenter.h"
#include "app/shared/views/gates/debug_unlock_controller.h"
#include "app/shared/views/gates/feature_gate.h"
#include "app/shared/views/sync/sync_progress_indicator.h"
#include "core/async/timer_source.h"
#include "domain/features/settings/feature_availability_service.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

class DebugUnlockTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_translator.setLanguage("en").ok()); }

    // The controller reads the clock during tap(), so the time has to be set first. Times count
    // from the clock's zero point, not from the previous tap.
    void tapAt(std::chrono::milliseconds at)
    {
        m_now = std::chrono::steady_clock::time_point{} + at;
        m_controller.tap();
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto &spec : m_notices.visible())
            texts.push_back(spec.message);
        return texts;
    }

    AppTranslator m_translator;
    std::shared_ptr<FakeSettingsRepo> m_settings = std::make_shared<FakeSettingsRepo>();
    AppNoticeCenter m_notices{std::make_shared<ManualTimerSource>()};
    std::shared_ptr<AppNoticeMessenger> m_messenger =
        std::make_shared<AppNoticeMessenger>(&m_notices);
    std::chrono::steady_clock::time_point m_now;
    // Declared last because it takes the settings and the messenger, and its clock reads m_now
    // through the fixture.
    DebugUnlockController m_controller{m_settings, m_messenger, [this] { return m_now; }};
};

// Starts with an empty state, meaning no sync to show; a test pushes further ones through state.
class FakeSyncProgress : public WatchSyncProgressUseCase
{
public:
    BehaviorSubject<SyncProgressState> state{SyncProgressState{}};
    Stream<SyncProgressState> call() override { return state.stream(); }
};

} // namespace

TEST_F(DebugUnlockTest, SevenTapsWithinThreeSecondsSwitchOnceAndHintTheRest)
{
    tapAt(0ms);
    tapAt(400ms);
    tapAt(800ms);
    // The first three taps stay silent. Hints begin with the fourth, which leaves 7 - 4 = 3 to go.
    EXPECT_TRUE(messages().empty());
    tapAt(1200ms);
    EXPECT_EQ(messages(), std::vector<std::string>{"3 more taps until diagnostic mode"});
    tapAt(1600ms);
    tapAt(2000ms);
    // The English hint keeps its plural for one; each hint replaces the last.
    EXPECT_EQ(messages(), std::vector<std::string>{"1 more taps until diagnostic mode"});
    tapAt(3000ms); // exactly 3 s after the first still counts
    // The switch is written asynchronously, so the test waits for the update and then for the
    // notice that replaces the last hint.
    ASSERT_TRUE(runUntil([&] { return !m_settings->updates.empty(); }));
    EXPECT_TRUE(m_settings->current().debugEnabled);
    ASSERT_TRUE(runUntil(
        [&] { return messages() == std::vector<std::string>{"Diagnostic mode enabled"}; }));
    EXPECT_EQ(m_notices.visible()[0].duration, std::optional(std::chrono::milliseconds{2000}));

    // The series starts afresh: seven more switch it back.
    for (int i = 0; i < 7; ++i)
        tapAt(10s + i * 100ms);
    // Another seven taps, 600 ms from first to last, produce a second update, and this one turns
    // the mode off.
    ASSERT_TRUE(runUntil([&] { return m_settings->updates.size() == 2; }));
    EXPECT_FALSE(m_settings->current().debugEnabled);
}

TEST_F(DebugUnlockTest, ASlowerSeriesStartsOverAndNeverSwitches)
{
    // The limit runs from the first tap of a series, not from the previous tap. With 600 ms
    // between taps, the one at 3000 ms is the sixth and the one at 3600 ms opens a new series, so
    // none gets to seven.
    for (int i = 0; i < 14; ++i)
        tapAt(i * 600ms); // the sixth tap of each series is past 3 s
    // Gives an update that was wrongly queued the chance to arrive; otherwise the empty list would
    // prove little.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_settings->updates.empty());
    tapAt(20s);
    tapAt(23001ms); // just over 3 s: a new series at 1
    tapAt(23100ms);
    tapAt(23200ms);
    tapAt(23300ms);
    // Counting from 23001 ms, the tap at 23300 ms is the fourth and leaves 3. Had the tap at 20 s
    // still counted, it would be the fifth and leave 2.
    EXPECT_EQ(messages(), std::vector<std::string>{"3 more taps until diagnostic mode"});
}

TEST_F(DebugUnlockTest, GermanHintsAndNoMessengerStillSwitch)
{
    ASSERT_TRUE(m_translator.setLanguage("de").ok());
    for (int i = 0; i < 5; ++i)
        tapAt(i * 100ms);
    // Five taps leave 7 - 5 = 2, worded in the language set just before.
    EXPECT_EQ(messages(), std::vector<std::string>{"Noch 2 Taps bis zum Diagnose-Modus"});

    auto settings = std::make_shared<FakeSettingsRepo>();
    std::chrono::steady_clock::time_point now;
    // Without a messenger there is nowhere to show hints, but the switch must still happen. The
    // clock stands still, so the seven taps share one instant and fall within the limit.
    DebugUnlockController silent(settings, nullptr, [&] { return now; });
    for (int i = 0; i < 7; ++i)
        silent.tap();
    ASSERT_TRUE(runUntil([&] { return !settings->updates.empty(); }));
    EXPECT_TRUE(settings->current().debugEnabled);
}

TEST(FeatureGate, FollowsTheFeatureAsItsSettingChanges)
{
    auto settings = std::make_shared<FakeSettingsRepo>();
    auto features = std::make_shared<FeatureAvailabilityServiceImpl>(settings);
    FeatureGate stats(features, AppFeature::SessionStats);
    FeatureGate voice(features, AppFeature::VoiceChannels);
    EXPECT_TRUE(stats.isAvailable());
    EXPECT_FALSE(voice.isAvailable()); // off until the user switches it on
    // Attached after the first readings, so it counts just the two changes below: off through the
    // override, and on again.
    QSignalSpy changed(&stats, &FeatureGate::availableChanged);
    AppSettings off;
    off.featureOverrides = {{"sessionStats", false}};
    settings->settings.add(off);
    EXPECT_FALSE(stats.isAvailable());
    // Settings without an override bring the feature back to its default, which is on for this
    // one.
    settings->settings.add(AppSettings{});
    EXPECT_TRUE(stats.isAvailable());
    EXPECT_EQ(changed.count(), 2);
    // With no service to ask, the gate stays shut, even for a feature that is on by default.
    EXPECT_FALSE(FeatureGate(nullptr, AppFeature::SessionStats).isAvailable());
}

TEST(SyncProgressIndicator, ShowsWhileTheFirstSyncRunsWithItsSentence)
{
    AppTranslator translator;
    ASSERT_TRUE(translator.setLanguage("en").ok());
    auto sync = std::make_shared<FakeSyncProgress>();
    SyncProgressIndicator indicator(sync);
    EXPECT_FALSE(indicator.isShown());
    // The sync is running but has no figures yet, so the indicator shows a general sentence and
    // -1, its value for an unknown fraction.
    sync->state.add(SyncProgressState{true, std::nullopt});
    EXPECT_TRUE(indicator.isShown());
    EXPECT_EQ(indicator.fraction(), -1);
    EXPECT_EQ(indicator.tooltip(), "Loading teams …");

    struct Case
    {
        SyncBootstrapProgress progress;
        const char *english;
        const char *german;
        double fraction;
    };
    // Only the applying phase has a fraction: 30 of 120 gives 0.25. With a total of 0 there is
    // nothing to divide by, so it falls back to -1 while the sentence still shows both numbers.
    const Case cases[] = {
        {{"org", SyncBootstrapPhase::Downloading, 1200, 0, 0},
         "Downloading data from the server: 1200 items",
         "Daten werden vom Server geladen: 1200 Elemente",
         -1},
        {{"org", SyncBootstrapPhase::Installing, 1200, 0, 0},
         "Saving 1200 items on this device",
         "1200 Elemente werden auf dem Gerät gespeichert",
         -1},
        {{"org", SyncBootstrapPhase::Applying, 0, 30, 120},
         "Applying recent changes: 30 of 120",
         "Letzte Änderungen werden übernommen: 30 von 120",
         0.25},
        {{"org", SyncBootstrapPhase::Applying, 0, 30, 0},
         "Applying recent changes: 30 of 0",
         "Letzte Änderungen werden übernommen: 30 von 0",
         -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.english);
        ASSERT_TRUE(translator.setLanguage("en").ok());
        // The flag is false here, so progress alone is enough to show the indicator.
        sync->state.add(SyncProgressState{false, c.progress});
        EXPECT_TRUE(indicator.isShown());
        EXPECT_EQ(indicator.text(), QString::fromUtf8(c.english));
        EXPECT_EQ(indicator.tooltip(), QString::fromUtf8(c.english));
        EXPECT_DOUBLE_EQ(indicator.fraction(), c.fraction);
        // No new state is pushed after the switch of language, so the text must follow the
        // translator by itself.
        ASSERT_TRUE(translator.setLanguage("de").ok());
        EXPECT_EQ(indicator.text(), QString::fromUtf8(c.german));
    }
    sync->state.add(SyncProgressState{});
    EXPECT_FALSE(indicator.isShown());
}

TEST(DownloadProgressPillsPresenter, WithoutProgressOneDurationPillInTheDisabledPalette)
{
    auto l10n = defaultAppLocalizations();
    const QColor disabled(0x61, 0x61, 0x61);
    DownloadProgressPillsPresenter pills([&]() -> const AppLocalizations & { return *l10n; },
                                         disabled);
    // Stands in for the total as long as there is no progress, giving 0 of 45 minutes and an empty
    // byte text.
    pills.setFallbackTotal(45min);
    EXPECT_EQ(pills.bytesText(), "");
    EXPECT_EQ(pills.durationText(), "0/45 Min");
    EXPECT_EQ(pills.foreground(), disabled);
    // QColor keeps alpha as a whole number, so 0.12 may come back slightly rounded.
    EXPECT_NEAR(pills.background().alphaF(), 0.12, 0.005);

    SessionDownloadProgress progress;
    progress.status = DownloadStatus::Completed;
    // Fully downloaded, so the byte total equals what is there. 5 * 1024 * 1024 bytes read as 5
    // MB, which makes a megabyte 1024 * 1024 bytes here.
    progress.media = {{"m", 30min, 30min, 5 * 1024 * 1024}};
    pills.setProgress(progress);
    EXPECT_EQ(pills.bytesText(), "5/5 MB");
    EXPECT_EQ(pills.foreground(), QColor(0x4CAF50));
    // Disabling outranks the colour of the completed state, although the progress is still set.
    pills.setDisabled(true);
    EXPECT_EQ(pills.foreground(), disabled);
}

TEST(DeviceCutoutService, AHostWithoutAHandlerMeansNoCutout)
{
    MethodChannelRegistry channels;
    auto &channel = channels.channel(DeviceCutoutService::channelName);
    DeviceCutoutService service(&channel);
    service.initialize();
    EXPECT_EQ(service.side(), CutoutSide::None);
    EXPECT_FALSE(hasRightCutout(800, {}, &service));
    // The rectangle ends at 760 + 39.6 = 799.6, and falling 0.4 short of the width still counts as
    // touching the right edge. This works from the rectangle alone, as the service reports no
    // side.
    EXPECT_TRUE(hasRightCutout(800, {QRectF(760, 0, 39.6, 30)}, &service));
    EXPECT_FALSE(hasRightCutout(800, {QRectF(0, 0, 40, 30)}, &service));

    channel.setHandler(
        [](const MethodCall &) { return MethodReply::success(QStringLiteral("diagonal")); });
    // initialize() may be called again and asks the host anew. A word it does not know is treated
    // as no cutout.
    service.initialize();
    EXPECT_EQ(service.side(), CutoutSide::None);
    channel.setHandler(
        [](const MethodCall &) { return MethodReply::success(QStringLiteral("right")); });
    // Created while the side is still None, so the single signal is the change to the right side.
    QSignalSpy changed(&service, &DeviceCutoutService::sideChanged);
    service.initialize();
    EXPECT_EQ(changed.count(), 1);
    // The service's answer is enough without a rectangle; the same call returned false while the
    // side was None.
    EXPECT_TRUE(hasRightCutout(800, {}, &service));
}
