/*
 * Feeds a ClockHoldTracker with server answers that list refused changes and checks which of them
 * it holds, how often it publishes and what a release does. The helpers build such an answer as
 * JSON; the fixture records it and keeps the last published map and a count. Listening itself
 * delivers the current map, so the count stands at 1 before anything is recorded.
 */
#include "data/repositories/sync/clock_hold_tracker.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zavro;
using nlohmann::ordered_json;

namespace {

const std::string kEarlyStamp = "0000000000090:000000:node_me";
const std::string later = "0000000000095:000000:node_me";

ordered_json refusal(const std::string &hlc, const std::string &document, ordered_json code)
{
    return ordered_json{{"hlc", hlc}, {"document_id", document}, {"code", std::move(code)}};
}

ordered_json body(std::vector<ordered_json> refusals)
{
    return ordered_json{{"rejected_changes", std::move(refusals)}};
}

class ClockHoldTrackerTest : public testing::Test
{
protected:
    ClockHoldTrackerTest()
    {
        m_subscription = m_tracker.held().listen([this](const auto &held) {
            m_last = held;
            ++m_published;
        });
    }
    void record(const ordered_json &answer)
    {
        m_tracker.recordRejections(answer, ClockHoldTracker::keyFor);
    }

    ClockHoldTracker m_tracker;
    ClockHoldTracker::HeldChanges m_last;
    int m_published = 0;
    // Declared last and so destroyed first: the listener cannot write to m_last or m_published
    // once they are gone.
    Subscription m_subscription;
};

} // namespace

TEST_F(ClockHoldTrackerTest, HoldsTheFutureStampRefusalsWhateverTheCaseOfTheirCode)
{
    // Two of the six are held, d1 and d6: d2 has an unreadable stamp, d3 another code, d4 a number
    // as its code and d5 a number as its stamp.
    record(
        body({refusal(kEarlyStamp, "d1", "FUTURE_HLC"), refusal("not a stamp", "d2", "future_hlc"),
              refusal(later, "d3", "permission_denied"), refusal(later, "d4", 17),
              ordered_json{{"hlc", 5}, {"document_id", "d5"}, {"code", "future_hlc"}},
              refusal(later, "d6", "future_hlc")}));
    EXPECT_EQ(m_published, 2);
    ASSERT_EQ(m_last.size(), 2u);
    EXPECT_EQ(m_last.at(ClockHoldTracker::keyFor(kEarlyStamp, "d1")).millis, 90);
    EXPECT_TRUE(m_last.contains(ClockHoldTracker::keyFor(later, "d6")));
    // A code that is not a text counts as the empty code; a stamp that is not a text not at all.
    EXPECT_EQ(ClockHoldTracker::rejectedChanges(body(
                  {refusal(later, "d4", 17), ordered_json{{"hlc", 5}, {"document_id", "d5"}}})),
              (std::set<ClockHoldTracker::Refusal>{{"d4", later}}));
}

TEST_F(ClockHoldTrackerTest, RecordingAHeldKeyAgainKeepsOneEntryAndStillPublishes)
{
    record(body({refusal(kEarlyStamp, "d1", "future_hlc")}));
    record(body({refusal(kEarlyStamp, "d1", "future_hlc")}));
    EXPECT_EQ(m_published, 3);
    EXPECT_EQ(m_last.size(), 1u);
}

TEST_F(ClockHoldTrackerTest, ReleasingPublishesOnlyWhenAHeldKeyGoes)
{
    record(body({refusal(kEarlyStamp, "d1", "future_hlc"), refusal(later, "d2", "future_hlc")}));
    const int before = m_published;
    // d9 was not held, so nothing is published; the next call also names d2 and publishes once for
    // the whole call.
    m_tracker.release({ClockHoldTracker::keyFor(later, "d9")});
    EXPECT_EQ(m_published, before);
    m_tracker.release(
        {ClockHoldTracker::keyFor(later, "d2"), ClockHoldTracker::keyFor(later, "d9")});
    EXPECT_EQ(m_published, before + 1);
    EXPECT_EQ(m_last.size(), 1u);

    // After dispose a new refusal is ignored, so d1, left over from the release above, stays the
    // single entry.
    m_tracker.dispose();
    record(body({refusal(later, "d3", "future_hlc")}));
    EXPECT_EQ(m_tracker.current().size(), 1u);
}

TEST(ClockHoldTracker, TheKeyIsTheStampTextANulAndTheDocumentId)
{
    // The length is given because a plain C string would end at the NUL and leave just "h".
    EXPECT_EQ(ClockHoldTracker::keyFor("h", "d"), std::string("h\0d", 3));
}
