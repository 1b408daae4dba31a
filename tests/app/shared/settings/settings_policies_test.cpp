#include "app/shared/settings/auto_download_policy_impl.h"
#include "app/shared/settings/eight_k_playback_policy.h"
#include "app/shared/settings/playback_architecture_selector.h"
#include "app/shared/settings/rtsp_preview_url.h"
#include "app/shared/settings/storage_settings_source_impl.h"
#include "domain/features/settings/feature_availability_service.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zavro;
using namespace zavro::test;

namespace {

VideoInfo videoOf(double width, double height)
{
    VideoInfo video;
    video.id = "v";
    video.size = {width, height};
    return video;
}

QCoro::Task<bool> answer(std::optional<bool> cannotPlay)
{
    if (!cannotPlay)
        throw std::runtime_error("probe crashed");
    co_return *cannotPlay;
}

/// A device check that answers `cannotPlay`, or throws, and counts its runs.
struct CountingCheck
{
    std::shared_ptr<int> runs = std::make_shared<int>(0);
    EightKPlaybackPolicy::DeviceCheck check(std::optional<bool> cannotPlay)
    {
        // Not itself a coroutine: a coroutine lambda must capture nothing.
        return [runs = runs, cannotPlay] {
            ++*runs;
            return answer(cannotPlay);
        };
    }
};

} // namespace

TEST(EightKPlaybackPolicy, AsksTheDeviceOncePerProcessAndOnlyFor8K)
{
    struct Case
    {
        const char *what;
        std::optional<bool> deviceCannotPlay;
        bool eightKRefused;
    };
    const Case cases[] = {
        {"a device that can", false, false},
        {"a device that cannot", true, true},
        {"a check that fails", std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CountingCheck counting;
        auto policy = std::make_shared<EightKPlaybackPolicy>(counting.check(c.deviceCannotPlay));
        auto gate = policy->gate();
        // Below 8K the device is never asked.
        EXPECT_FALSE(runTask(gate(videoOf(7679, 4320))).has_value());
        EXPECT_FALSE(runTask(gate(videoOf(NAN, NAN))).has_value());
        EXPECT_EQ(*counting.runs, 0);
        for (const auto &video : {videoOf(7680, 4320), videoOf(4320, 7680), videoOf(8192, 4320)}) {
            const auto refused = runTask(gate(video));
            EXPECT_EQ(refused.has_value(), c.eightKRefused);
            if (refused) {
                EXPECT_EQ(refused->kind(), FailureKind::UnsupportedVideoResolution);
            }
        }
        EXPECT_EQ(*counting.runs, 1);
    }
}

TEST(EightKPlaybackPolicy, TheDesktopPlays8K)
{
    auto policy =
        std::make_shared<EightKPlaybackPolicy>(EightKPlaybackPolicy::desktopDeviceCheck());
    EXPECT_FALSE(runTask(policy->check(videoOf(7680, 4320))).has_value());
}

TEST(PlaybackArchitectureSelector, TakesTheRegistryOnlyWhileTheSecondArchitectureIsSwitchedOn)
{
    auto settings = std::make_shared<FakeSettingsRepo>();
    auto features = std::make_shared<FeatureAvailabilityServiceImpl>(settings);
    const PlaybackArchitectureSelector before(features);
    EXPECT_EQ(before.selectForNewHandle().mode, PlaybackArchitectureMode::Legacy);

    AppSettings on;
    on.featureOverrides = {{"playbackV2", true}};
    settings->settings.add(on);
    EXPECT_EQ(PlaybackArchitectureSelector(features).selectForNewHandle().mode,
              PlaybackArchitectureMode::RegistryV2);
    EXPECT_EQ(PlaybackArchitectureSelector(nullptr).selectForNewHandle().mode,
              PlaybackArchitectureMode::Legacy);
}

TEST(AutoDownloadPolicy, UnaskedCountsAsNoAndTheStreamDoesNotRepeatIt)
{
    auto settings = std::make_shared<FakeSettingsRepo>();
    AutoDownloadPolicyImpl policy(settings);
    std::vector<bool> seen;
    auto subscription = policy.isEnabledStream().listen([&](bool on) { seen.push_back(on); });
    EXPECT_FALSE(policy.isEnabled());
    AppSettings no;
    no.autoDownload = false;
    settings->settings.add(no);
    EXPECT_FALSE(policy.isEnabled());
    AppSettings yes;
    yes.autoDownload = true;
    settings->settings.add(yes);
    EXPECT_TRUE(policy.isEnabled());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST(StorageSettingsSource, FollowsEverySettingsChange)
{
    auto settings = std::make_shared<FakeSettingsRepo>();
    StorageSettingsSourceImpl source(settings);
    std::vector<std::int64_t> budgets;
    auto subscription =
        source.watchStorageBudgetGb().listen([&](std::int64_t gb) { budgets.push_back(gb); });
    AppSettings other;
    other.debugEnabled = true;
    settings->settings.add(other);
    other.storageBudgetGb = 64;
    other.storageFullPolicy = StorageFullPolicy::EvictOldest;
    settings->settings.add(other);
    EXPECT_EQ(budgets, (std::vector<std::int64_t>{30, 30, 64}));
    EXPECT_EQ(source.storageBudgetGb(), 64);
    EXPECT_EQ(source.storageFullPolicy(), StorageFullPolicy::EvictOldest);
}

TEST(RtspCameraPreviewUrl, KeepsRtspAddressesWithAHostAndRefusesTheRest)
{
    struct Case
    {
        const char *url;
        bool kept;
    };
    const Case cases[] = {
        {"RTSP://192.168.8.20/stream1", true},
        {"rtsps://camera.local:8554/main", true},
        {"rtsp://user:secret@10.0.0.5:554/live", true},
        {"http://192.168.8.20/stream1", false},
        {"rtsp:///stream1", false},
        {"rtsp:stream1", false},
        {"not a uri at all", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const auto kept = validatedRtspCameraPreviewUrl(c.url);
        EXPECT_EQ(kept.has_value(), c.kept);
        if (kept) {
            EXPECT_EQ(*kept, c.url);
        }
    }
}
