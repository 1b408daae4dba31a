// Forced refresh rounds of the share inbox: 100 and 1,000 share imports in a real store, each
// polled against the fake cloud on loopback answering after 50 ms, against as many bare
// sequential GETs of the same answer in the same run. Rounds poll one share after the other, so
// the ratio is what a round adds to the latency it cannot avoid; "db writes/round" counts the
// rows the round changed (one checked time per share while nothing else changes). The store is
// opened as the App opens its file; the imports are written with syncing off, the rounds run
// under the App's journal and durability, which each row's label names.
#include "bench/app_store.h"
#include "bench/await_task.h"
#include "bench/cpu_time_reporter.h"
#include "data/repositories/inbox/inbox_repo_impl.h"
#include "data/repositories/sharing/session_share_repo_impl.h"
#include "data/services/remote/http_client.h"
#include "data/services/zavro_db/dao/imported_session_dao.h"
#include "data/services/zavro_db/dao/saved_shared_scene_dao.h"
#include "data/services/zavro_db/dao/virtual_entity_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/inbox/hydrate_session_share_use_case.h"
#include "domain/features/inbox/share_inbox_refresh_loop.h"
#include "tests/fakes/fake_cloud_shares.h"
#include "tests/fakes/fake_http_peer.h"

#include "core/config/base_globals.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>
#include <string>

using namespace zavro;

namespace {

using bench::await;

constexpr std::chrono::milliseconds latency{50};

std::string tokenOf(int n)
{
    std::string token = "bench";
    token.append(40, 'b');
    token.append(std::to_string(n));
    return token;
}

/// Every status request answers "live" at revision 1 after the latency.
void answerStatuses(test::FakeHttpPeer &cloud)
{
    const auto body =
        QByteArray::fromStdString(test::FakeCloudShares::statusAnswer("live", 1).dump());
    cloud.responder = [body](const test::RecordedRequest &) -> std::optional<test::FakeReply> {
        test::FakeReply reply;
        reply.headers = {{"content-type", "application/json"}};
        reply.body = body;
        reply.delay = latency;
        return reply;
    };
}

struct Inbox
{
    explicit Inbox(int shares)
    {
        bench::fillWithoutSync(db, [&] {
            SharedSessionSnapshot snapshot;
            snapshot.sessionTitle = "Derby";
            snapshot.revision = 1;
            for (int n = 0; n < shares; ++n)
                (void)await(repo->upsertImportedSessionFromShare(snapshot, tokenOf(n)));
        });
    }

    std::int64_t totalChanges()
    {
        const auto rows = await(db.customSelect("SELECT total_changes()"));
        return rows ? std::get<std::int64_t>(rows.value().front().values()[0]) : -1;
    }

    QTemporaryDir dir;
    std::shared_ptr<ZavroDb> database = openAppDatabase(dir.filePath("inbox.sqlite").toStdString());
    ZavroDb &db = *database;
    std::shared_ptr<InboxRepoImpl> repo = std::make_shared<InboxRepoImpl>(
        std::make_shared<SavedSharedSceneDao>(db), std::make_shared<ImportedSessionDao>(db),
        std::make_shared<VirtualEntityDao>(db));
};

void refreshRound(benchmark::State &state)
{
    const int shares = static_cast<int>(state.range(0));
    Inbox inbox(shares);
    bench::labelDurability(state, inbox.db);
    test::FakeHttpPeer cloud;
    answerStatuses(cloud);
    BaseGlobals globals;
    globals.setUserAgent("Zavro/bench");
    globals.setAppVersion("bench");
    auto repo = std::make_shared<SessionShareRepoImpl>(cloud.baseUrl(), &globals, nullptr);
    ShareInboxRefreshLoop loop(std::make_shared<HydrateSessionShareUseCase>(repo, inbox.repo),
                               inbox.repo, repo);
    std::int64_t writes = 0;
    for (auto _ : state) {
        const auto before = inbox.totalChanges();
        if (const auto round = await(loop.refreshAllNow()); !round)
            state.SkipWithError(round.failure().toString().c_str());
        state.PauseTiming();
        writes += inbox.totalChanges() - before;
        state.ResumeTiming();
    }
    if (cloud.totalRequests() != shares * static_cast<int>(state.iterations()))
        state.SkipWithError("not every share was polled");
    state.counters["db writes/round"] =
        static_cast<double>(writes) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * shares);
}

void bareGets(benchmark::State &state)
{
    const int shares = static_cast<int>(state.range(0));
    test::FakeHttpPeer cloud;
    answerStatuses(cloud);
    HttpClientOptions options;
    options.baseUrl = cloud.baseUrl();
    auto client = HttpClient::create(std::move(options)).value();
    for (auto _ : state) {
        for (int n = 0; n < shares; ++n) {
            HttpRequest request;
            request.url = test::FakeCloudShares::statusPath(tokenOf(n));
            if (!std::holds_alternative<HttpResponse>(await(client->send(std::move(request)))))
                state.SkipWithError("a GET failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * shares);
}

} // namespace

BENCHMARK(refreshRound)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(bareGets)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zavro::bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // CPU time: what the round costs beyond waiting for the cloud.
    reporter.printRatio("round over bare GETs, 100 shares",
                        "refreshRound/100/iterations:1/real_time",
                        "bareGets/100/iterations:1/real_time", "cost of a poll beside its GET");
    reporter.printRatio("round over bare GETs, 1000 shares",
                        "refreshRound/1000/iterations:1/real_time",
                        "bareGets/1000/iterations:1/real_time", "cost of a poll beside its GET");
    benchmark::Shutdown();
    return 0;
}
