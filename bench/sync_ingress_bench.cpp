// Remote changes into a store of 10^5 documents: pages of 500 wire change maps through
// validation, the visibility partition and the grouped apply to committed rows, against the same
// changes already decoded and applied through one ingress chunk each. Target: at least 20,000
// changes/s on the wire path; the ratio shows what the wire path costs over the bare store. The
// CPU column is that of the whole process, the database thread's share included: it moves far
// less than the real time when other work loads the machine.
#include "bench/await_task.h"
#include "bench/cpu_time_reporter.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/crdt/ingress_write_buffer.h"
#include "data/repositories/sync/incoming_change.h"
#include "data/repositories/sync/ingress_partition.h"
#include "data/repositories/sync/ingress_pipeline.h"
#include "data/repositories/sync/sync_hole_book.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sync/local_write_gate.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace zavro;

namespace {

using Json = nlohmann::ordered_json;

constexpr std::int64_t storeSize = 100'000;

using bench::await;

std::string numbered(const char *prefix, std::int64_t n)
{
    std::string text(prefix);
    text.append(std::to_string(n));
    return text;
}

const Hlc created{1'700'000'000'000, 0, "me"};

/// Stamps a day in the past, so that none counts as a future clock.
Hlc remoteStamp(std::int64_t n)
{
    static const std::int64_t base = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count() -
                                     86'400'000;
    return Hlc{base + n, 0, "peer"};
}

/// A store with `storeSize` session documents "doc<i>", written in one statement.
struct Store
{
    Store()
    {
        CrdtDocument seed("__ID__", CrdtMeta{created, created, "entity", "u1", {}, {}}, "session");
        seed.fields.set("title", LwwRegister{JsonValue(Json("seed")), created});
        const auto opened = await(db.customSelect("SELECT 1"));
        if (!opened)
            throw std::runtime_error(opened.failure().toString());
        (void)await(db.customStatement("PRAGMA synchronous = OFF"));
        const auto filled = await(db.customStatement(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
            "INSERT INTO documents (id, type, entity_id, parent_id, owner_id, crdt_state, "
            "created_hlc, updated_hlc, title) SELECT 'doc' || i, 'session', 'entity', NULL, "
            "'u1', replace(?, '__ID__', 'doc' || i), ?, ?, 'seed' FROM n",
            {storeSize, seed.toJson().dump(), created.toString(), created.toString()}));
        if (!filled)
            throw std::runtime_error(filled.failure().toString());
    }

    QTemporaryDir dir;
    ZavroDb db{dir.filePath("ingress.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao dao{db};
    LocalWriteGate gate;
    CrdtDocumentRepositoryImpl repo{dao, &gate};
    SyncHoleBook holes{repo};
    IngressPipeline pipeline{repo, gate, holes};
    IngressPartitioner partitioner{repo};
    PermissionServiceImpl permissions;
};

std::vector<ChangeEntry> page(std::int64_t &n, std::int64_t size)
{
    std::vector<ChangeEntry> changes;
    for (std::int64_t i = 0; i < size; ++i, ++n) {
        const auto hlc = remoteStamp(n);
        changes.push_back(ChangeEntry{
            .hlc = hlc,
            .createdAt = created,
            .ownerId = "u1",
            .documentId = numbered("doc", (n * 7919) % storeSize),
            .documentType = "session",
            .operation = FieldSetOperation{"title", JsonValue(Json(numbered("r", n))), hlc},
            .entityId = std::string{"entity"}});
    }
    return changes;
}

/// Pages of wire change maps through validation, partition and grouped apply; `pageSize` gives
/// the size of page i.
void runWirePages(benchmark::State &state,
                  const std::function<std::int64_t(std::int64_t)> &pageSize)
{
    Store store;
    std::int64_t n = 1;
    std::int64_t changes = 0;
    std::int64_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto size = pageSize(pages++);
        std::vector<Json> wire;
        for (const auto &change : page(n, size))
            wire.push_back(normalizeIncomingChange(change.toWireJson(true).value(), 6));
        state.ResumeTiming();
        auto annotated =
            IngressPipeline::withIngressContext(std::move(wire), "o1", "dizuvorare_server");
        IngressPartitionInputs inputs;
        inputs.permissions = &store.permissions;
        inputs.nowMs = remoteStamp(0).millis + 86'400'000;
        auto parts = await(store.partitioner.partition(std::move(annotated), inputs, {}));
        if (!parts) {
            state.SkipWithError(parts.failure().toString().c_str());
            break;
        }
        auto applied = await(store.pipeline.applyBatchGrouped(std::move(parts).value().annotated,
                                                              std::string{"o1"}));
        if (!applied || applied.value().applied != size) {
            state.SkipWithError("the wire page did not apply whole");
            break;
        }
        changes += size;
    }
    state.counters["changes/s"] =
        benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kIsRate);
}

void BM_WirePages(benchmark::State &state)
{
    const auto size = state.range(0);
    runWirePages(state, [size](std::int64_t) { return size; });
}

/// Pulls end in partial pages and deliveries come in every size, so the chunks bind lists of
/// many lengths: pages of 1 to 500 changes.
void BM_RaggedWirePages(benchmark::State &state)
{
    runWirePages(state, [](std::int64_t i) { return 1 + (i * 263 + 389) % 500; });
}

void BM_DecodedChunks(benchmark::State &state)
{
    Store store;
    const auto size = state.range(0);
    std::int64_t n = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto shared = std::make_shared<std::vector<ChangeEntry>>(page(n, size));
        std::vector<std::string> ids;
        for (const auto &change : *shared)
            ids.push_back(change.documentId);
        state.ResumeTiming();
        auto *repo = &store.repo;
        IngressBody body = [shared, repo](IngressContext &ctx) -> QCoro::Task<Result<void>> {
            for (const auto &change : *shared) {
                auto applied = co_await repo->applyChangeAndAppend(ctx, change, "o1");
                if (!applied)
                    co_return applied;
            }
            co_return Result<void>{};
        };
        if (const auto ran = await(store.repo.runIngressChunk(body, ids)); !ran) {
            state.SkipWithError(ran.failure().toString().c_str());
            break;
        }
    }
    state.counters["changes/s"] = benchmark::Counter(static_cast<double>(state.iterations() * size),
                                                     benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_WirePages)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_RaggedWirePages)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_DecodedChunks)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zavro::bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("wire pages over decoded chunks", "BM_WirePages/500/process_time/real_time",
                        "BM_DecodedChunks/500/process_time/real_time",
                        "the wire path's cost over the store");
    benchmark::Shutdown();
    return 0;
}
