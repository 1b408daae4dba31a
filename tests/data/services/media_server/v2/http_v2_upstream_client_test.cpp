/*
 * Checks how the upstream client ends a request: with an answer, by a timeout or by cancellation.
 * A fake HTTP peer scripts the replies and can hold back the head or the body, while a manual
 * timer source moves time only when a test says so. All requests of one test share a cancellation
 * token, which stays cancelled once it has been used.
 */
#include "data/services/media_server/v2/http_v2_upstream_client.h"

#include "data/services/remote/http_client.h"

#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include <QNetworkReply>

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono;

namespace {

// The first value limits the wait for the response head, as the late head test shows at 900 ms.
constexpr V2FetchBudgets recorderBudgets{milliseconds{900}, seconds{10}, seconds{30}};

class V2Upstream : public testing::Test
{
public:
    QCoro::Task<Result<V2UpstreamResponse>> get(const std::string &path)
    {
        return client.get(recorderBudgets, cancellation, {{"x-guest-key", "k1"}},
                          QUrl(QString::fromStdString(peer.baseUrl() + path)));
    }

    FakeHttpPeer peer;
    // Must be declared before client, which is constructed with it.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    HttpV2UpstreamClient client{timers};
    std::shared_ptr<HttpCancelToken> cancellation = std::make_shared<HttpCancelToken>();
};

} // namespace

TEST(V2FetchTimeout, NamesTheReasonAndTheBudget)
{
    EXPECT_EQ(v2FetchTimeout(V2FetchTimeoutReason::ResponseHeader, milliseconds{900}).message(),
              "V2FetchTimeout(responseHeader, 0:00:00.900000)");
    // 3725 s are 1 h, 2 min and 5 s. Hours are not padded, and the fraction has six digits.
    EXPECT_EQ(v2FetchTimeout(V2FetchTimeoutReason::TotalRequest, seconds{3725}).message(),
              "V2FetchTimeout(totalRequest, 1:02:05.000000)");
    EXPECT_TRUE(isV2FetchTimeout(v2FetchTimeout(V2FetchTimeoutReason::BodyInactivity, 5s)));
    EXPECT_FALSE(isV2FetchTimeout(Failure::network("refused")));
}

TEST_F(V2Upstream, AnErrorStatusIsAnAnswerWithItsHeaders)
{
    peer.script("/seg.ts", FakeReply{.status = 503, .body = "busy"});
    auto response = runTask(get("/seg.ts"));
    ASSERT_TRUE(response.ok()) << response.failure().toString();
    // A 503 is still a successful result, so the caller has to look at the status itself.
    EXPECT_EQ(response.value().statusCode, 503);
    EXPECT_EQ(response.value().contentLength, 4);
    EXPECT_EQ(peer.requests().front().headers.at("x-guest-key"), "k1");
}

TEST_F(V2Upstream, ALateHeadRunsOutItsBudgetAndAbortsTheRequest)
{
    peer.script("/seg.ts", FakeReply{.hold = true});
    bool done = false;
    std::optional<Result<V2UpstreamResponse>> outcome;
    // The pointers are passed as parameters because those are copied into the coroutine frame. The
    // lambda object is gone after this statement, so captures would dangle once the coroutine
    // resumes.
    auto task = [](V2Upstream *test, std::optional<Result<V2UpstreamResponse>> *out,
                   bool *finished) -> QCoro::Task<> {
        out->emplace(co_await test->get("/seg.ts"));
        *finished = true;
    }(this, &outcome, &done);
    // Waits until the request has arrived, so that the timeout hits one that is really under way.
    ASSERT_TRUE(runUntil([&] { return peer.requestCount("/seg.ts") == 1; }));
    timers->advance(milliseconds{899});
    // Gives a timeout that fires too early the chance to be noticed at 899 ms, one short of the
    // budget.
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    timers->advance(milliseconds{1});
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->failure().message(), "V2FetchTimeout(responseHeader, 0:00:00.900000)");
    peer.releaseHeld(); // an answer after the abort reaches nobody
    QCoreApplication::processEvents();
}

TEST_F(V2Upstream, ACancellationStopsTheRequestBeforeAndDuringTheBody)
{
    // Only 10 of 65536 bytes are sent at first, which keeps the body open when the cancellation
    // comes.
    peer.script("/seg.ts", FakeReply{.body = QByteArray(64 * 1024, 's'), .firstBodyBytes = 10});
    auto response = runTask(get("/seg.ts"));
    ASSERT_TRUE(response.ok());
    // Borrowed from the response, which must therefore stay alive until the last check on the
    // body.
    auto *body = response.value().body.get();
    ASSERT_TRUE(runUntil([&] { return body->bytesAvailable() >= 10; }));
    cancellation->cancel();
    // No events are processed in between, so cancelling has to finish the body at once.
    EXPECT_TRUE(body->isFinished());
    EXPECT_EQ(body->error(), QNetworkReply::OperationCanceledError);

    // With the token already cancelled, the request must be refused before anything reaches the
    // peer, which the unchanged count proves.
    const int before = peer.totalRequests();
    const auto refused = runTask(get("/seg.ts"));
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(isV2RequestCancelled(refused.failure()));
    EXPECT_EQ(peer.totalRequests(), before);
    peer.releaseBodies();
}
