/*
 * Drives SyncHoleBook against a real SQLite database: a hole is stored, raises an error once it
 * has been stuck too long, and is closed again. Four string keys of the JSON change decide which
 * row of sync_holes it touches, and the tests read that table back as sorted text. Alerts are
 * observed through the log hub, and age through a clock the tests move by hand. The last test
 * makes the same calls inside an ingress chunk, where writes are buffered.
 */
#include "data/repositories/sync/sync_hole_book.h"

#include "core/log/log_hub.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

using namespace zavro;
using zavro::test::runTask;

namespace {

using Json = nlohmann::ordered_json;

// Stamp, document id, peer and scope together identify a hole, so a test varies one argument to
// get a different row.
Json holeBookChange(std::string hlc, std::string documentId, std::string scope = "org_a",
                    std::string peer = "box_1")
{
    return Json{{"hlc", std::move(hlc)},
                {"document_id", std::move(documentId)},
                {"_remote_peer_id", std::move(peer)},
                {"_org_scope", std::move(scope)}};
}

class SyncHoleBookTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The alert shows up only as a log record, so error-level messages are collected here;
        // other levels are dropped and cannot disturb the counts.
        m_logs = LogHub::instance().records().listen([this](const LogRecord &record) {
            if (record.level == LogLevel::Error)
                m_errors.push_back(record.message);
        });
    }

    Result<void> record(const Json &c)
    {
        // With a null buffer in the context the book writes to the database at once, so holes()
        // sees the effect as soon as this returns.
        IngressContext direct{&m_db, nullptr};
        return runTask(m_book.record(direct, c));
    }
    Result<void> resolve(const Json &c)
    {
        IngressContext direct{&m_db, nullptr};
        return runTask(m_book.resolve(direct, c));
    }
    std::vector<std::string> holes()
    {
        const auto rows =
            runTask(m_db.customSelect("SELECT remote_peer_id || '/' || org_scope || '/' || hlc || "
                                      "'/' || document_id FROM sync_holes ORDER BY 1"))
                .value();
        std::vector<std::string> out;
        for (const auto &row : rows)
            out.push_back(std::get<std::string>(row.values()[0]));
        return out;
    }

    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_repo{m_dao};
    std::chrono::system_clock::time_point m_now = std::chrono::system_clock::now();
    SyncHoleBook m_book{m_repo, [this] { return m_now; }};
    std::vector<std::string> m_errors;
    // Declared last and so destroyed first, while m_errors, which the listener writes to, still
    // exists.
    Subscription m_logs;
};

} // namespace

TEST_F(SyncHoleBookTest, AChangeWithoutAFullHoleOrAnnotationRecordsAndResolvesNothing)
{
    auto unannotated = holeBookChange("h1", "d1");
    unannotated.erase("_org_scope");
    auto numericPeer = holeBookChange("h1", "d1");
    numericPeer["_remote_peer_id"] = 7;
    // In turn: empty stamp, empty document id, no document id or annotations, no scope annotation,
    // a peer that is a number, and JSON that is not an object. They count as nothing to do, not as
    // failures, so both calls must return ok.
    for (const auto &c : {holeBookChange("", "d1"), holeBookChange("h1", ""), Json{{"hlc", "h1"}},
                          unannotated, numericPeer, Json::array()}) {
        SCOPED_TRACE(c.dump());
        ASSERT_TRUE(record(c).ok());
        ASSERT_TRUE(resolve(c).ok());
    }
    EXPECT_TRUE(holes().empty());
}

TEST_F(SyncHoleBookTest, AStuckHoleIsReportedOnceUntilItResolves)
{
    const auto c = holeBookChange("h1", "d1");
    // Runs alertRetries - 1 times: with the 100 retries named in the message below, 99 recordings
    // stay silent and the next one raises the error.
    for (int i = 1; i < SyncHoleBook::alertRetries; ++i)
        ASSERT_TRUE(record(c).ok());
    EXPECT_TRUE(m_errors.empty());
    ASSERT_TRUE(record(c).ok());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors.front().find("sync hole requires attention (peer=box_1, scope=org_a, "
                                    "hlc=h1, document=d1, retries=100, first_seen="),
              std::string::npos)
        << m_errors.front();
    ASSERT_TRUE(record(c).ok());
    EXPECT_EQ(m_errors.size(), 1u);

    // Resolved, it starts counting anew.
    ASSERT_TRUE(resolve(c).ok());
    EXPECT_FALSE(m_book.isReported(SyncHoleBook::alertKey("box_1", "org_a", {"h1", "d1"})));
    // The count went with the resolved hole, so this is the first recording of a new one and far
    // from the limit.
    ASSERT_TRUE(record(c).ok());
    EXPECT_EQ(m_errors.size(), 1u);
}

TEST_F(SyncHoleBookTest, AHoleFirstSeenThirtyDaysAgoIsReportedAtItsNextRecording)
{
    const auto c = holeBookChange("h1", "d1");
    ASSERT_TRUE(record(c).ok());
    const auto stored =
        runTask(m_db.customSelect("SELECT first_seen_at FROM sync_holes")).value().front();
    const auto firstSeen = readSqlDateTime(stored.values()[0], "first_seen_at");
    ASSERT_TRUE(firstSeen.ok());
    // The clock is set to the value read back from the row, so the age is exact whatever precision
    // the column keeps.
    m_now = std::chrono::system_clock::time_point{
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            firstSeen.value().instant.time_since_epoch())};
    m_now += SyncHoleBook::alertAge - std::chrono::seconds{1};
    ASSERT_TRUE(record(c).ok());
    EXPECT_TRUE(m_errors.empty());
    // One second short of alertAge was silent; exactly alertAge must report, so the limit is
    // inclusive.
    m_now += std::chrono::seconds{1};
    ASSERT_TRUE(record(c).ok());
    ASSERT_EQ(m_errors.size(), 1u);
    // Three recordings are far below the retry limit, so age alone raised this error.
    EXPECT_NE(m_errors.front().find("retries=3"), std::string::npos) << m_errors.front();
}

TEST_F(SyncHoleBookTest, AScopedChangeClosesItsHoleUnderTheScopeAndUnscoped)
{
    ASSERT_TRUE(record(holeBookChange("h1", "d1", "org_a")).ok());
    ASSERT_TRUE(record(holeBookChange("h1", "d1", "")).ok());
    ASSERT_TRUE(record(holeBookChange("h1", "d1", "org_b")).ok());
    ASSERT_TRUE(record(holeBookChange("h1", "d1", "org_a", "box_2")).ok());
    // Of the four rows this closes box_1/org_a and the unscoped one of box_1. The same change
    // under org_b or from box_2 is a different hole and stays.
    ASSERT_TRUE(resolve(holeBookChange("h1", "d1", "org_a")).ok());
    EXPECT_EQ(holes(), (std::vector<std::string>{"box_1/org_b/h1/d1", "box_2/org_a/h1/d1"}));
    // An unscoped change closes only the unscoped hole.
    ASSERT_TRUE(record(holeBookChange("h1", "d1", "")).ok());
    ASSERT_TRUE(resolve(holeBookChange("h1", "d1", "")).ok());
    EXPECT_EQ(holes().size(), 2u);
}

namespace {

/// One step of a chunk: a change of `peer` that the chunk records as a hole or resolves.
struct HoleStep
{
    bool record;
    std::string peer;
    std::string hlc;
};

struct ChunkHoleCase
{
    const char *name;
    /// Holes stored before the chunk, by peer and stamp.
    std::vector<std::pair<std::string, std::string>> stored;
    std::vector<HoleStep> steps;
    std::vector<std::string> left;
    /// Whether the chunk has hole deletions queued after its steps.
    bool queued;
};

} // namespace

// A chunk learns once whether a peer has holes and then skips the resolutions of a peer that has
// none; what it records itself, and the holes of other peers, must still be resolved.
TEST_F(SyncHoleBookTest, AChunkSkipsResolutionsOnlyForAPeerThatHasNoHoleInIt)
{
    // The second case is the subtle one: resolving h0 finds box_1 without holes, then the chunk
    // records h1, so the earlier finding must no longer suppress the resolution of h1. In the last
    // case a deletion is queued for h2 although no row matches it, because the skip goes by peer
    // and not by stamp.
    const std::vector<ChunkHoleCase> cases{
        {"a peer without holes queues nothing", {}, {{false, "box_1", "h1"}}, {}, false},
        {"a hole recorded by the chunk is resolved by it",
         {},
         {{false, "box_1", "h0"}, {true, "box_1", "h1"}, {false, "box_1", "h1"}},
         {},
         true},
        {"a peer without holes does not hide another's",
         {{"box_2", "h1"}},
         {{false, "box_1", "h1"}, {false, "box_2", "h1"}},
         {},
         true},
        {"a stored hole of the peer is resolved",
         {{"box_1", "h1"}},
         {{false, "box_1", "h1"}},
         {},
         true},
        {"a hole not resolved stays",
         {{"box_1", "h1"}},
         {{false, "box_1", "h2"}},
         {"box_1/org_a/h1/d1"},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runTask(m_db.customStatement("DELETE FROM sync_holes")).ok());
        for (const auto &[peer, hlc] : c.stored)
            ASSERT_TRUE(record(holeBookChange(hlc, "d1", "org_a", peer)).ok());
        bool queued = false;
        IngressBody body = [&](IngressContext &ctx) -> QCoro::Task<Result<void>> {
            for (const auto &step : c.steps) {
                const auto one = holeBookChange(step.hlc, "d1", "org_a", step.peer);
                // Not a conditional of two co_awaits: GCC 12 destroys its result twice.
                Result<void> done;
                if (step.record)
                    done = co_await m_book.record(ctx, one);
                else
                    done = co_await m_book.resolve(ctx, one);
                if (!done)
                    co_return done;
            }
            // Read inside the body, while the context is at hand and the steps' writes are still
            // queued.
            queued = ctx.buffer->hasWrites();
            co_return Result<void>{};
        };
        const auto ran = runTask(m_repo.runIngressChunk(body, std::vector<std::string>{}));
        ASSERT_TRUE(ran.ok()) << ran.failure().toString();
        EXPECT_EQ(holes(), c.left);
        EXPECT_EQ(queued, c.queued);
    }
}
