/*
 * Tests the storage display of a recorder in three layers: the rounding of its figures, the filter
 * for a typed code, and the cubit that pairs a recorder and loads its summary. The cubit talks to
 * a fake cloud over real HTTP, so a test scripts the replies first, then runs a task or the event
 * loop and compares the states sent out.
 */
#include "app/features/recorder_storage/recorder_storage_cubit.h"

#include "core/log/log_hub.h"
#include "data/services/remote/http_client.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The id in this path must be the one cubit() passes on, or the scripts match no request.
constexpr const char *summaryPath = "/api/v1/recorders/box-1/storage-summary";

TEST(RecorderStorageFigures, RoundNumbersAsTheUserReadsThem)
{
    struct Case
    {
        std::int64_t allocated;
        double used;
        RecorderStorageFigures expected;
    };
    // Ties round up: 3.25 of 10 is 32.5 percent and reads 33%, with 3.3 h used, while the 6.75 h
    // left keep both decimals. At 12 of 10 the ratio is 1.2, but the bar stops at 1.0 and nothing
    // is left. Exactly 10 of 10 is not yet over. With nothing allocated the ratio is 0 instead of
    // a division by zero, and any use counts as over.
    const Case cases[] = {
        {10, 3.5, {0.35, 0.35, 35, false, "primary", "3.5 h", "10 h", "6.5 h", "35%"}},
        {10, 3.25, {0.325, 0.325, 33, false, "primary", "3.3 h", "10 h", "6.75 h", "33%"}},
        {10, 8.5, {0.85, 0.85, 85, false, "amber", "8.5 h", "10 h", "1.5 h", "85%"}},
        {10, 9, {0.9, 0.9, 90, false, "amber", "9.0 h", "10 h", "1.0 h", "90%"}},
        {10, 10, {1.0, 1.0, 100, false, "amber", "10.0 h", "10 h", "0.0 h", "100%"}},
        {10, 12, {1.2, 1.0, 120, true, "error", "12.0 h", "10 h", "0.0 h", "120%"}},
        {0, 0, {0, 0, 0, false, "primary", "0.0 h", "0 h", "0.0 h", "0%"}},
        {0, 1.5, {0, 0, 0, true, "error", "1.5 h", "0 h", "0.0 h", "0%"}},
        {10, 1.25, {0.125, 0.125, 13, false, "primary", "1.3 h", "10 h", "8.75 h", "13%"}},
        {20, 19.75, {0.9875, 0.9875, 99, false, "amber", "19.8 h", "20 h", "0.25 h", "99%"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.allocated) + " / " + std::to_string(c.used));
        auto figures = RecorderStorageFigures::of({c.allocated, c.used, std::nullopt, {}});
        EXPECT_NEAR(figures.ratio, c.expected.ratio, 1e-9);
        EXPECT_NEAR(figures.barFill, c.expected.barFill, 1e-9);
        // The two doubles were compared with a tolerance above. Copying the expected values lets
        // the exact comparison check the remaining fields.
        figures.ratio = c.expected.ratio;
        figures.barFill = c.expected.barFill;
        EXPECT_EQ(figures, c.expected);
    }
    // 0.25 is an exact tie in binary and must go up, where printf would round it to the even 0.2.
    EXPECT_EQ(storageHoursOneDecimal(0.25), "0.3");
    EXPECT_EQ(storageHoursOneDecimal(99.95), "100.0");
    EXPECT_EQ(storageSourceInitial(QString::fromUtf8("élodie")), QString::fromUtf8("É"));
    // An e with a combining accent is two code points but one letter, so the accent stays with the
    // initial.
    EXPECT_EQ(storageSourceInitial(QString::fromUtf8("e\u0301lise")), QString::fromUtf8("E\u0301"));
    EXPECT_EQ(storageSourceInitial(""), "?");
}

TEST(RecorderStorageCode, KeepsDigitsOnlyAndSixAtMost)
{
    struct Case
    {
        const char *typed;
        const char *kept;
    };
    // The cut to six comes after the filter: cutting "1 2 3 4 5 6 7 8 9" first would leave just
    // 123. Arabic digits are digits in Unicode too, yet only 0 to 9 are kept.
    for (const auto &c : {Case{"12a34", "1234"}, Case{"1 2 3 4 5 6 7 8 9", "123456"},
                          Case{"1234567", "123456"}, Case{"abc", ""}, Case{"١٢٣", ""}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(RecorderStorageCubit::filterCode(QString::fromUtf8(c.typed)), c.kept);
    }
}

class RecorderStorageCubitTest : public testing::Test
{
protected:
    std::unique_ptr<RecorderStorageCubit> cubit()
    {
        HttpClientOptions options;
        options.baseUrl = m_cloud.baseUrl();
        options.timeouts.connect = 10s;
        options.timeouts.receive = 20s;
        auto api = std::make_shared<RecorderStorageApi>(HttpClient::create(options).value());
        return std::make_unique<RecorderStorageCubit>(api, "box-1", "Main pitch");
    }
    FakeHttpPeer m_cloud;
};

TEST_F(RecorderStorageCubitTest, ARedemptionGoesThroughPairingAndLoadingToTheNewSummary)
{
    // A 404 means that the summary is not known, which is a state of its own and not an error.
    m_cloud.scriptJson(summaryPath, 404, "{}");
    auto storage = cubit();
    runTask(storage->refresh(), 10s);
    EXPECT_EQ(storage->state(), RecorderStorageState(RecorderStorageUnknown{}));

    m_cloud.scriptJson("/api/v1/recorders/pair", 200, "{}");
    // pair() loads the summary itself after a success, so both replies must be in place before it
    // runs.
    m_cloud.scriptJson(summaryPath, 200, R"({"allocated_hours": 10, "used_hours": 0})");
    std::vector<RecorderStorageState> seen;
    auto watch = storage->states().listen([&](const auto &state) { seen.push_back(state); });
    EXPECT_EQ(runTask(storage->pair("123456"), 10s),
              RecorderPairingOutcome(RecorderPairingSucceeded{}));
    const RecorderStorageState loaded = RecorderStorageLoaded{{10, 0.0, std::nullopt, {}}};
    // The unknown state held at the time of listening is not repeated, so the list has just the
    // three new ones.
    EXPECT_EQ(seen, (std::vector<RecorderStorageState>{RecorderStoragePairing{},
                                                       RecorderStorageLoading{}, loaded}));

    m_cloud.scriptJson("/api/v1/recorders/pair", 410, "{}");
    EXPECT_EQ(
        runTask(storage->pair("123456"), 10s),
        RecorderPairingOutcome(RecorderPairingFailed{RecorderPairingFailureReason::codeExpired}));
    // The reason is part of the outcome only; the state just says that pairing failed.
    EXPECT_EQ(storage->state(), RecorderStorageState(RecorderStoragePairFailed{}));
    EXPECT_EQ(storage->phase(), RecorderStorageCubit::Error);
}

TEST_F(RecorderStorageCubitTest, ARaisedRedemptionEndsAsUnexpectedAndAnUnreadableSummaryAsError)
{
    auto storage = cubit();
    // A number where the name should be text makes reading the reply throw, although the status is
    // 200.
    m_cloud.scriptJson("/api/v1/recorders/pair", 200, R"({"recorder_name": 7})");
    storage->redeem("123456");
    // redeem() returns no task to wait for, so its end is read from submitting().
    ASSERT_TRUE(runUntil([&] { return !storage->submitting(); }, 10s));
    EXPECT_EQ(storage->pairFailure(), "unexpected");
    EXPECT_EQ(storage->state(), RecorderStorageState(RecorderStoragePairFailed{}));

    m_cloud.scriptJson(summaryPath, 200, R"({"recorder_name": 5})");
    runTask(storage->refresh(), 10s);
    EXPECT_EQ(storage->state(), RecorderStorageState(RecorderStorageError{}));
}

TEST_F(RecorderStorageCubitTest, NothingIsEmittedAfterClose)
{
    // The reply is held back until releaseHeld(), which puts close() between the request and its
    // answer.
    FakeReply held{.status = 200,
                   .headers = {{"content-type", "application/json"}},
                   .body = R"({"allocated_hours": 1})",
                   .hold = true};
    m_cloud.script(summaryPath, held);
    auto storage = cubit();
    int states = 0;
    auto watch = storage->states().listen([&](const auto &) { ++states; });
    storage->reload();
    // Closing before the request has arrived would leave no late answer to test.
    ASSERT_TRUE(runUntil([&] { return m_cloud.requestCount(summaryPath) == 1; }, 10s));
    storage->close();
    // Loading may have been reported already, so the count is compared with this value and not
    // with zero.
    const int before = states;
    m_cloud.releaseHeld();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(states, before);
    // Destroying the cubit after the late answer must leave nothing behind that still runs into
    // it.
    storage.reset();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace
