// Cloud pulls into a real store: pages of 500 changes pulled from the cloud sync API (a fake on
// loopback) and applied through the engine's ingress, in changes per second, against the same
// changes handed to the ingress in process. The ratio is the cost of the wire: HTTP, JSON and
// the acknowledgement of every page. The store is opened as the App opens its file and runs under
// the App's journal and durability, which each row's label names.
#include "bench/app_store.h"
#include "bench/await_task.h"
#include "bench/cpu_time_reporter.h"
#include "core/async/timer_source.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/sync/dizuvorare_http_sync_client.h"
#include "data/repositories/sync/ingress_pipeline.h"
#include "data/repositories/sync/sync_hole_book.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/sync/local_write_gate.h"
#include "tests/fakes/fake_cloud_sync_server.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

using namespace zavro;
using nlohmann::ordered_json;

namespace {

constexpr int pageSize = 500;
constexpr const char *org = "org_bench";

using bench::await;

template <typename T> QCoro::Task<T> ready(T value)
{
    co_return value;
}

/// `prefix` followed by the number; appended rather than concatenated, which GCC 12's -Wrestrict
/// misreads at -O2.
std::string numbered(const char *prefix, std::int64_t n)
{
    std::string text(prefix);
    text.append(std::to_string(n));
    return text;
}

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// Page `page` of another device's title changes, each to a document of its own, stamped in the
/// past so the ingress accepts them.
std::vector<ordered_json> pageChanges(std::int64_t page, std::int64_t base)
{
    std::vector<ordered_json> changes;
    changes.reserve(pageSize);
    for (int i = 0; i < pageSize; ++i) {
        const Hlc hlc{base + page * pageSize + i, 0, "node_other"};
        const ChangeEntry change{.hlc = hlc,
                                 .createdAt = hlc,
                                 .ownerId = "u1",
                                 .documentId = numbered("doc", page * pageSize + i),
                                 .documentType = "session",
                                 .operation = FieldSetOperation{
                                     "title", JsonValue(ordered_json(numbered("t", i))), hlc}};
        changes.push_back(change.toWireJson(true).value());
    }
    return changes;
}

/// A store on disk, opened as the App opens its own, with the engine's ingress over it.
struct Store : bench::AppDocumentStore
{
    /// Fails the run unless every change made its document.
    void expectDocuments(benchmark::State &state, std::int64_t expected)
    {
        const auto rows = await(db.customSelect("SELECT count(*) FROM documents"));
        if (!rows || std::get<std::int64_t>(rows.value().front().values()[0]) != expected)
            state.SkipWithError("the changes did not reach the store");
    }

    SyncHoleBook holes{repo};
    IngressPipeline ingress{repo, gate, holes};
};

QCoro::Task<Result<bool>> applyPage(IngressPipeline &ingress, std::vector<ordered_json> changes)
{
    auto annotated = IngressPipeline::withIngressContext(changes, org, "dizuvorare_server");
    auto applied = co_await ingress.applyBatchGrouped(std::move(annotated), std::string(org));
    if (!applied)
        co_return applied.failure();
    co_return !applied.value().stopped;
}

void pulledPages(benchmark::State &state)
{
    Store store;
    bench::labelDurability(state, store.db);
    test::FakeCloudSyncServer server;
    server.answer(test::FakeCloudSyncServer::hello, 200, test::FakeCloudSyncServer::helloPage(6));
    server.answer(test::FakeCloudSyncServer::ack, 200, ordered_json::object());
    DizuvorareHttpSyncOptions options;
    options.baseUrl = server.baseUrl();
    options.nodeId = "node_me";
    options.orgId = org;
    options.timers = std::make_shared<ManualTimerSource>();
    options.tokenProvider = [] { return ready<std::optional<std::string>>("tok"); };
    options.localVersionVectorProvider = [] {
        return ready<std::optional<SyncVersionVector>>(SyncVersionVector{});
    };
    options.onPulledDelta = [&store](std::vector<ordered_json> changes, bool,
                                     std::optional<SyncVersionVector>) {
        return applyPage(store.ingress, std::move(changes));
    };
    auto client = DizuvorareHttpSyncClient::create(std::move(options)).value();
    client->connect();
    while (client->currentState() != SyncConnectionState::Connected || client->isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);

    const auto base = nowMs() - 600'000;
    std::int64_t page = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ordered_json body = ordered_json::object();
        body["changes"] = pageChanges(page++, base);
        body["has_more"] = false;
        body["version_vector"] = ordered_json::object();
        server.answer(test::FakeCloudSyncServer::delta, 200, body);
        const int acks = server.count(test::FakeCloudSyncServer::ack);
        state.ResumeTiming();
        if (const auto pulled = await(client->sendDelta()); !pulled)
            state.SkipWithError(pulled.failure().toString().c_str());
        if (server.count(test::FakeCloudSyncServer::ack) != acks + 1)
            state.SkipWithError("the page was not acknowledged");
    }
    client->dispose();
    store.expectDocuments(state, page * pageSize);
    state.SetItemsProcessed(state.iterations() * pageSize);
}

void inProcessIngress(benchmark::State &state)
{
    Store store;
    bench::labelDurability(state, store.db);
    const auto base = nowMs() - 600'000;
    std::int64_t page = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Prepared as the client prepares a pulled page of wire 6.
        auto changes = pageChanges(page++, base);
        for (auto &change : changes) {
            change["operation"]["hlc"] = change["hlc"];
            change["_wire_version"] = 6;
            change["_wire_envelope_only_hlc"] = true;
            change["_wire_operation_hlc_present"] = false;
            change["_supports_exact_holes"] = true;
        }
        state.ResumeTiming();
        if (const auto applied = await(applyPage(store.ingress, std::move(changes))); !applied)
            state.SkipWithError(applied.failure().toString().c_str());
    }
    store.expectDocuments(state, page * pageSize);
    state.SetItemsProcessed(state.iterations() * pageSize);
}

} // namespace

BENCHMARK(pulledPages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(inProcessIngress)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zavro::bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("pulled over in-process time per change", "pulledPages/real_time",
                        "inProcessIngress/real_time", "the wire's share of a pull");
    benchmark::Shutdown();
    return 0;
}
