/*
 * Tests the path from a storage budget to the notice on screen. A budget is graded into a level
 * and the bytes left, the acknowledgement store decides whether that alert may still be shown, and
 * the publisher posts, replaces or removes a notice under one fixed id. The notifier posts its
 * blocked-download notice under the same id, so the tests also check which of the two holds the
 * place. Closing or tapping records the current level, and a recovered budget wipes that record.
 */
#include "app/shared/notices/budget_exceeded_notifier.h"
#include "app/shared/notices/storage_budget_alert.h"
#include "app/shared/notices/storage_budget_notice_acknowledgement_store.h"
#include "app/shared/notices/storage_budget_notice_publisher.h"

#include "core/platform/in_memory_key_value_store.h"
#include "tests/app/shared/notices/notice_publisher_fixture.h"
#include "tests/fakes/fake_storage_budget_repository.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

constexpr std::int64_t gib = std::int64_t{1} << 30;
constexpr const char *noticeId = "storage-budget";
using Level = StorageBudgetAlertLevel;

/// A budget capped at `cap` bytes with `used` bytes of downloads, free space unknown.
StorageBudget capped(std::int64_t cap, std::int64_t used)
{
    // With the cap as the sole limit, the bytes left are cap minus used: a cap of 40 GiB with 28
    // GiB used leaves 12 GiB.
    StorageBudget budget;
    budget.capBytes = cap;
    budget.usage.downloadsBytes = used;
    return budget;
}

/// `headroom` left with a tenth of that used: far below the used share of a warning.
StorageBudget withHeadroom(std::int64_t headroom)
{
    // Both terms use the same truncated tenth, so their difference is exactly the headroom asked
    // for. For 9 GiB the cap is about 9.9 GiB with 0.9 GiB used, a share of about 9 %, which
    // leaves the level to depend on the bytes left alone.
    return capped(headroom + headroom / 10, headroom / 10);
}

// Joins a real notifier, store and publisher to a fake repository and in-memory preferences. The
// notifier's callback captures this, so an instance has to stay where it was built.
struct StorageNotices : zavro::test::NoticePublisherFixture
{
    StorageNotices()
    {
        // The notifier has to exist before the publisher, which takes it as an argument. Both
        // share one acknowledgement store, so a close handled by either is seen by the other.
        notifier = std::make_shared<BudgetExceededNotifier>(centre, budgets, acknowledgements,
                                                            [this] { ++opened; });
        publisher = std::make_unique<StorageBudgetNoticePublisher>(context(), budgets, notifier,
                                                                   acknowledgements);
        frame();
    }
    // Publishes a budget and runs a frame, so that an assertion straight afterwards sees the
    // settled notice.
    void show(const StorageBudget &budget)
    {
        budgets->publish(budget);
        frame();
    }
    // Returns nullopt when no notice is up under the id, so one comparison checks both presence
    // and wording.
    std::optional<std::string> message() const
    {
        const auto spec = notice(noticeId);
        return spec ? std::optional(spec->message) : std::nullopt;
    }

    // Members are initialised in declaration order: the preferences must come before the
    // acknowledgement store that is built from them.
    std::shared_ptr<InMemoryKeyValueStore> preferences = std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<StorageBudgetNoticeAcknowledgementStore> acknowledgements =
        std::make_shared<StorageBudgetNoticeAcknowledgementStore>(preferences);
    std::shared_ptr<zavro::test::FakeStorageBudgetRepository> budgets =
        std::make_shared<zavro::test::FakeStorageBudgetRepository>();
    std::shared_ptr<BudgetExceededNotifier> notifier;
    std::unique_ptr<StorageBudgetNoticePublisher> publisher;
    int opened = 0;
};

} // namespace

TEST(StorageBudgetAlert, GradesTheRoomLeftAndTheShareUsed)
{
    // The 3 GiB that count as used are taken from the 21 GiB the disk allows, which gives the
    // expected 18 GiB. Counting the 100 GiB of cache as used would put this budget far over its
    // limit and grade it full.
    StorageBudget disk;
    disk.capBytes = 50 * gib;
    disk.freeDiskBytes = 20 * gib;
    disk.floorBytes = 2 * gib;
    disk.usage.downloadsBytes = 2 * gib;
    disk.usage.databaseBytes = gib;
    disk.usage.cacheBytes = 100 * gib;
    // No cap and no usage: 1 GiB free minus a floor of 2 GiB is negative, which has to come out as
    // 0 bytes left and a full level.
    StorageBudget belowFloor;
    belowFloor.freeDiskBytes = gib;
    belowFloor.floorBytes = 2 * gib;
    struct Case
    {
        const char *what;
        StorageBudget budget;
        StorageBudgetAlert alert;
    };
    // A warning can come from the share or from the bytes: 68 of 80 GiB is 85 % and warns although
    // 12 GiB is left. The byte limits include their end point, so exactly 10 GiB left warns and
    // one byte more does not. Going over the cap reports 0, not a negative number, and an unknown
    // headroom stays nullopt with no level.
    const std::vector<Case> cases{
        {"12 GiB left, 70 % used", capped(40 * gib, 28 * gib), {Level::None, 12 * gib}},
        {"12 GiB left, 85 % used", capped(80 * gib, 68 * gib), {Level::Warning, 12 * gib}},
        {"exactly 10 GiB left", capped(10 * gib, 0), {Level::Warning, 10 * gib}},
        {"just over 10 GiB left", capped(10 * gib + 1, 0), {Level::None, 10 * gib + 1}},
        {"exactly 5 GiB left", capped(5 * gib, 0), {Level::Critical, 5 * gib}},
        {"nothing left", capped(5 * gib, 5 * gib), {Level::Full, 0}},
        {"over the cap", capped(5 * gib, 6 * gib), {Level::Full, 0}},
        // The disk allows 2 + 1 + 20 − 2 = 21 GiB; cache bytes do not count.
        {"the disk below the cap", disk, {Level::None, 18 * gib}},
        {"free space below the floor", belowFloor, {Level::Full, 0}},
        {"no cap, no free space", StorageBudget{}, {Level::None, std::nullopt}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StorageBudgetAlert::fromBudget(c.budget), c.alert) << c.what;
}

TEST(StorageBudgetNoticeAcknowledgementStore, AWarningComesBackOnceBelowTheMidpoint)
{
    auto preferences = std::make_shared<InMemoryKeyValueStore>();
    StorageBudgetNoticeAcknowledgementStore store(preferences);
    const StorageBudgetAlert nineGib{Level::Warning, 9 * gib};
    const StorageBudgetAlert midpoint{Level::Warning, StorageBudgetAlert::warningMidpointBytes};
    const StorageBudgetAlert critical{Level::Critical, 4 * gib};
    const StorageBudgetAlert full{Level::Full, 0};

    EXPECT_TRUE(store.shouldShow(nineGib));
    EXPECT_FALSE(store.shouldShow(StorageBudgetAlert{}));
    // Acknowledging 9 GiB silences that warning but leaves the midpoint unacknowledged, so the
    // warning may show a second time once the room left has shrunk to the midpoint.
    store.acknowledge(nineGib);
    EXPECT_EQ(preferences->values().at(StorageBudgetNoticeAcknowledgementStore::levelKey),
              "warning");
    EXPECT_FALSE(store.shouldShow(nineGib));
    EXPECT_TRUE(store.shouldShow(midpoint));
    store.acknowledge(midpoint);
    EXPECT_TRUE(store.warningMidpointAcknowledged());
    EXPECT_FALSE(store.shouldShow(midpoint));
    // After the midpoint there is no third warning, however little is left. Only a higher level
    // gets through.
    EXPECT_FALSE(store.shouldShow(StorageBudgetAlert{Level::Warning, gib}));
    EXPECT_TRUE(store.shouldShow(critical));

    // An acknowledged level covers the lower ones too: after critical, a warning stays hidden and
    // full still shows.
    store.acknowledge(critical);
    EXPECT_FALSE(store.shouldShow(nineGib));
    EXPECT_FALSE(store.shouldShow(critical));
    EXPECT_TRUE(store.shouldShow(full));

    // Clearing removes the stored entries altogether, so the store behaves like a fresh one.
    store.clear();
    EXPECT_TRUE(preferences->values().empty());
    EXPECT_TRUE(store.shouldShow(nineGib));

    // A stored text that names no level counts as nothing acknowledged.
    StorageBudgetNoticeAcknowledgementStore unreadable(
        std::make_shared<InMemoryKeyValueStore>(std::map<std::string, std::string>{
            {StorageBudgetNoticeAcknowledgementStore::levelKey, "Warning"},
            {StorageBudgetNoticeAcknowledgementStore::midpointKey, "yes"}}));
    EXPECT_FALSE(unreadable.acknowledgedLevel());
    EXPECT_FALSE(unreadable.warningMidpointAcknowledged());
    EXPECT_TRUE(unreadable.shouldShow(nineGib));
}

TEST(StorageBudgetNoticePublisher, FollowsTheBudgetAndKeepsAcknowledgementsUntilItRecovers)
{
    StorageNotices f;
    EXPECT_FALSE(f.message());

    f.show(withHeadroom(9 * gib));
    EXPECT_EQ(f.message(),
              "Zavro storage is running low: 9.0 GB left. Clean up before the next match.");
    EXPECT_EQ(f.notice(noticeId)->variant, AppNoticeVariant::Warning);
    EXPECT_EQ(f.notice(noticeId)->actionLabel, "Open storage");
    EXPECT_FALSE(f.notice(noticeId)->title);

    // Closing at 9 GiB acknowledges the warning. 8 GiB is still above the midpoint and stays
    // hidden, while the midpoint itself, shown as 7.5 GB, brings the notice back.
    f.centre->dismiss(noticeId);
    f.show(withHeadroom(8 * gib));
    EXPECT_FALSE(f.message());
    f.show(withHeadroom(StorageBudgetAlert::warningMidpointBytes));
    EXPECT_EQ(f.message(),
              "Zavro storage is running low: 7.5 GB left. Clean up before the next match.");
    f.centre->dismiss(noticeId);
    f.show(withHeadroom(6 * gib));
    EXPECT_FALSE(f.message());

    // 4.5 GiB is under the critical limit of 5 GiB, a higher level than the acknowledged warning,
    // so the notice returns as an error.
    f.show(withHeadroom(4 * gib + gib / 2));
    EXPECT_EQ(f.message(), "Only 4.5 GB of Zavro storage remains. The next match download may "
                           "stop.");
    EXPECT_EQ(f.notice(noticeId)->variant, AppNoticeVariant::Error);

    // Recovered: the notice goes, and so does every acknowledgement.
    f.show(withHeadroom(200 * gib));
    EXPECT_FALSE(f.message());
    EXPECT_TRUE(f.preferences->values().empty());
    f.show(withHeadroom(9 * gib));
    EXPECT_TRUE(f.message());

    // The language is switched before the refresh because the notice is rewritten from the current
    // texts. No new budget is needed for that.
    f.language = f.german.get();
    f.publisher->refreshTexts();
    f.frame();
    EXPECT_EQ(f.message(), "Zavro-Speicher wird knapp: Noch 9.0 GB. Räume vor dem nächsten Spiel "
                           "auf.");
    EXPECT_EQ(f.notice(noticeId)->actionLabel, "Speicher öffnen");
}

TEST(StorageBudgetNoticePublisher, ATapAcknowledgesAndOpensTheDataSettings)
{
    StorageNotices f;
    f.show(capped(5 * gib, 5 * gib));
    EXPECT_EQ(f.message(), "Zavro's storage limit is reached — auto-downloads are paused.");
    // A tap does two things: it opens the settings once and acknowledges the level, so the same
    // full budget published again stays silent.
    f.centre->activateTap(noticeId);
    EXPECT_EQ(f.opened, 1);
    EXPECT_EQ(f.acknowledgements->acknowledgedLevel(), Level::Full);
    f.show(capped(5 * gib, 5 * gib));
    EXPECT_FALSE(f.message());
}

TEST(StorageBudgetNoticePublisher, LeavesTheBlockedNoticeWhileTheBudgetStaysFull)
{
    StorageNotices f;
    f.show(capped(5 * gib, 5 * gib));
    // The blocked notice takes over the shared id at once, without a frame. A later budget that is
    // still full must not overwrite it with the general full text.
    f.notifier->notifyAutoDownloadBlocked("Open storage",
                                          "Auto-download paused — storage full. Tap to clean up.");
    EXPECT_EQ(f.message(), "Auto-download paused — storage full. Tap to clean up.");
    f.show(capped(5 * gib, 6 * gib));
    EXPECT_EQ(f.message(), "Auto-download paused — storage full. Tap to clean up.");

    // Closing it acknowledges the level and keeps the mode.
    f.centre->dismiss(noticeId);
    EXPECT_EQ(f.acknowledgements->acknowledgedLevel(), Level::Full);
    EXPECT_TRUE(f.notifier->downloadBlockedMode());
    EXPECT_EQ(f.opened, 0);

    // Any level but full replaces it with the publisher's own notice.
    f.notifier->notifyAutoDownloadBlocked("Open storage", "blocked");
    EXPECT_FALSE(f.acknowledgements->acknowledgedLevel());
    f.show(capped(5 * gib, 2 * gib));
    EXPECT_FALSE(f.notifier->downloadBlockedMode());
    EXPECT_EQ(f.message(), "Only 3.0 GB of Zavro storage remains. The next match download may "
                           "stop.");

    // A tap on the blocked notice leaves the mode and opens the data settings.
    f.notifier->notifyAutoDownloadBlocked("Open storage", "blocked");
    f.centre->activateTap(noticeId);
    EXPECT_FALSE(f.notifier->downloadBlockedMode());
    EXPECT_EQ(f.opened, 1);
    EXPECT_EQ(f.acknowledgements->acknowledgedLevel(), Level::Critical);
}

TEST(StorageBudgetNoticePublisher, StaysParkedWhileTheStorageSheetIsOpen)
{
    StorageNotices f;
    f.show(withHeadroom(9 * gib));
    // While suppressed, the notice is parked under its id instead of shown. It keeps following the
    // budget, so on release the text says 3.0 GB and not the 9.0 GB it was parked with.
    f.centre->suppress();
    f.show(withHeadroom(3 * gib));
    EXPECT_FALSE(f.message());
    EXPECT_EQ(f.centre->parkedIds(), std::vector<std::string>{noticeId});
    f.centre->unsuppress();
    EXPECT_EQ(f.message(), "Only 3.0 GB of Zavro storage remains. The next match download may "
                           "stop.");
}
