// A live tag's way to disk: a `SceneCreated` with three tags into the session's scene editing,
// through the scene use case and the sync engine's persist and dispatch hooks, into a store whose
// change log already holds 10^5 rows, until the write has committed. Reports p50 and p99 of that
// latency (target: p99 under 10 ms) and, in the same run, those of a plain `upsertDocument` of an
// equal scene document, whose ratio shows what the state container and the use case add. The
// "durable" run commits as the App does (every commit waits for the disk); the other one turns
// SQLite's syncs off, which leaves the code's own cost when a loaded disk dominates the first. The
// store is opened as the App opens its file; each row's label names the mode it ran in.
#include "app/features/session/controller/session_event_modification_bloc.h"
#include "bench/app_store.h"
#include "bench/await_task.h"
#include "bench/percentile.h"
#include "bench/scene_edit_services.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/sync/missing_document_registry.h"
#include "data/repositories/sync/sync_manager_impl.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/features/sessions/use_cases/create_scene_use_case.h"
#include "domain/features/sync/local_write_gate.h"
#include "tests/fakes/fake_auth_state_repository.h"

#include "core/async/timer_source.h"
#include "crdt/clock/hlc_clock.h"
#include "crdt/document/crdt_document.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

using bench::await;

constexpr std::int64_t changeLogRows = 100'000;

/// The store, the sync engine's hooks on it (signed in with an organisation that owns the team),
/// and the session's scene editing over the real scene use case.
struct LiveTagStore : bench::AppDocumentStore
{
    explicit LiveTagStore(bool durable)
    {
        // 10^5 earlier changes of other documents, written in one statement.
        bench::fillWithoutSync(db, [this] {
            const auto filled = await(db.customStatement(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                "INSERT INTO change_log (hlc, node_id, document_id, document_type, operation, "
                "org_id) SELECT printf('%013d-0000-other', 1600000000000 + i), 'other', 'doc' || "
                "(i % 5000), 'scene', '{}', 'org_a' FROM n",
                {changeLogRows}));
            if (!filled)
                throw std::runtime_error(filled.failure().toString());
        });
        if (!durable)
            bench::switchSyncOff(db);

        ServerAuthSession session;
        session.token = "token";
        session.userId = "user_1";
        session.orgId = "org_a";
        EntityMembership team;
        team.entityId = "team_1";
        team.orgId = "org_a";
        session.entityMemberships.push_back(team);
        auth->setSession(session);
        SyncManagerDeps deps;
        deps.authStates = [auth = auth] {
            return std::static_pointer_cast<AuthStateRepository>(auth);
        };
        deps.timers = std::make_shared<ManualTimerSource>();
        engine =
            std::make_unique<SyncManagerImpl>(repo, std::move(deps), RecorderDiscoveryFactory{},
                                              gate, missing, [] { return std::string("bench"); });
        engine->installLocalChangeHandlers();
        // The session the scenes go under, of a team of the signed-in organisation: the route
        // of each scene is derived from it.
        const auto stamp = clock.next();
        const CrdtDocument sessionDocument(
            "session_1", CrdtMeta{stamp, stamp, "team_1", "user_1", std::nullopt, std::nullopt},
            "session");
        if (const auto stored = await(repo.upsertDocument(sessionDocument)); !stored)
            throw std::runtime_error(stored.failure().toString());

        useCases = std::make_unique<bench::SceneEditUseCases>(repo, clock, "user_1");
        auto services = useCases->services();
        edits = std::make_unique<SessionEventModificationBloc>("team_1", "session_1",
                                                               std::move(services));
    }
    ~LiveTagStore()
    {
        edits->close();
        auth->setSession(std::nullopt);
        QCoreApplication::processEvents();
    }

    std::int64_t changeLogCount()
    {
        const auto rows = await(db.customSelect("SELECT COUNT(*) AS n FROM change_log"));
        if (!rows || rows->empty())
            return -1;
        const auto *count = rows->front().find("n");
        return count && std::holds_alternative<std::int64_t>(*count)
                   ? std::get<std::int64_t>(*count)
                   : -1;
    }

    MissingDocumentRegistry missing;
    std::shared_ptr<test::FakeAuthStateRepository> auth =
        std::make_shared<test::FakeAuthStateRepository>();
    std::unique_ptr<SyncManagerImpl> engine;
    HlcClock clock = HlcClock::create("bench").value();
    std::unique_ptr<bench::SceneEditUseCases> useCases;
    std::unique_ptr<SessionEventModificationBloc> edits;
};

Tag tag(const char *uuid)
{
    return Tag{uuid, uuid, TagCategory{"cat_1", "Angriff", 0xffe53935, true, std::nullopt},
               std::nullopt};
}

void spinUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

/// One iteration: a live tag (`SceneCreated` into the bloc until its write commits), then a plain
/// upsert of an equal scene; both latencies are kept per iteration for the percentiles.
void liveTagAgainstPlainUpsert(benchmark::State &state)
{
    const bool durable = state.range(0) == 1;
    LiveTagStore store(durable);
    bench::labelDurability(state, store.db);
    const auto start = std::chrono::system_clock::time_point{1'772'366'400s};
    const std::vector<Tag> tags{tag("t_goal"), tag("t_shot"), tag("t_counter")};
    std::vector<double> live;
    std::vector<double> plain;
    std::int64_t n = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        const int before = store.useCases->created;
        timer.start();
        store.edits->add(SceneCreated{start + std::chrono::seconds{n}, std::nullopt, 10s, tags});
        spinUntil([&] { return store.useCases->created > before; });
        const double liveMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

        NewScene scene;
        scene.id = "scene_plain_" + std::to_string(n);
        scene.ownerId = "user_1";
        scene.sessionId = "session_1";
        scene.startTime = start + std::chrono::seconds{n};
        scene.duration = 10s;
        scene.tags = {"t_goal", "t_shot", "t_counter"};
        const auto document = SceneDocument::create(scene, store.clock);
        timer.restart();
        const auto written = await(store.repo.upsertDocument(document));
        const double plainMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (!written || !store.useCases->failure.empty()) {
            state.SkipWithError(written ? store.useCases->failure.c_str()
                                        : written.failure().toString().c_str());
            break;
        }
        live.push_back(liveMs);
        plain.push_back(plainMs);
        state.SetIterationTime((liveMs + plainMs) / 1000);
        ++n;
    }
    const double liveP50 = bench::percentile(live, 0.5);
    const double liveP99 = bench::percentile(live, 0.99);
    const double plainP50 = bench::percentile(plain, 0.5);
    state.counters["live p50 ms"] = liveP50;
    state.counters["live p99 ms"] = liveP99;
    state.counters["plain p50 ms"] = plainP50;
    state.counters["plain p99 ms"] = bench::percentile(plain, 0.99);
    state.counters["live/plain p50"] = plainP50 > 0 ? liveP50 / plainP50 : 0;
    std::printf("%s: live tag p50 %.3f ms, p99 %.3f ms (target p99 under 10 ms); plain upsert p50 "
                "%.3f ms; live/plain %.2f; change log %lld rows\n",
                bench::durabilityOf(store.db).label().c_str(), liveP50, liveP99, plainP50,
                plainP50 > 0 ? liveP50 / plainP50 : 0.0,
                static_cast<long long>(store.changeLogCount()));
}

} // namespace

BENCHMARK(liveTagAgainstPlainUpsert)
    ->ArgName("durable")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
