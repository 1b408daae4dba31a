// Remote changes into stores of 10^3, 10^4 and 10^5 documents: pages of 500 wire change maps
// through validation, the visibility partition and the grouped apply to committed rows, against
// the same changes already decoded and applied through one ingress chunk each. The store is opened
// as the App opens its file and runs under the App's journal and durability (each row's label
// says so); one run at 10^5 documents repeats the wire pages with syncing off, labelled as such.
// Target: at least 20,000 changes/s on the durable wire path at every size, the 10^5 figure
// within 1.2x of the 10^3 one; the ratios show what the wire path costs over the bare store and
// how the cost grows with the store. The CPU column is that of the whole process, the database
// thread's share included: it moves far less than the real time when other work loads the
// machine. "main us/change" and "db us/change" split it by thread (user and system time): their
// sum against the real time shows how much the two threads overlap. "journal B/change" and
// "db file B/change" split the bytes the commits write between the rollback journal and the
// database file; "cache misses/change" counts the pages the connection's page cache did not hold
// (each one read from the file), "cache hit %" its hits among all its page lookups.
#include "bench/app_store.h"
#include "bench/await_task.h"
#include "bench/cpu_time_reporter.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/crdt/ingress_write_buffer.h"
#include "data/repositories/sync/incoming_change.h"
#include "data/repositories/sync/ingress_partition.h"
#include "data/repositories/sync/ingress_pipeline.h"
#include "data/repositories/sync/sync_hole_book.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sync/local_write_gate.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(what)
#endif

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace zavro;

namespace {

using Json = nlohmann::ordered_json;

using bench::await;

/// Under callgrind (`--separate-threads=yes`), the counts of a run start after its store is filled
/// and are dumped at its end, named by the changes it applied: instructions per change, on each
/// thread, without the fill. Elsewhere these do nothing.
void startCounting(ZavroDb &db)
{
    CALLGRIND_ZERO_STATS;
    // Callgrind counts threads apart: the database thread zeroes and dumps its own.
    std::function<Result<void>(DbConnection &)> zero = [](DbConnection &) {
        CALLGRIND_ZERO_STATS;
        return Result<void>{};
    };
    (void)await(db.run<void>(std::move(zero)));
}

/// Leaves the making of the bench's input out of the counts (the database thread idles meanwhile).
void toggleCounting()
{
    CALLGRIND_TOGGLE_COLLECT;
}

void dumpCounts(ZavroDb &db, const char *run, std::int64_t changes)
{
    auto what = std::make_shared<std::array<char, 128>>();
    std::snprintf(what->data(), what->size(), "%s: %lld changes", run,
                  static_cast<long long>(changes));
    CALLGRIND_DUMP_STATS_AT(what->data());
    std::function<Result<void>(DbConnection &)> dump = [what](DbConnection &) {
        CALLGRIND_DUMP_STATS_AT(what->data());
        return Result<void>{};
    };
    (void)await(db.run<void>(std::move(dump)));
}

/// CPU time (user and system) the calling thread has used so far, in seconds.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// The same for the database thread, read by a job on it.
double databaseCpuSeconds(ZavroDb &db)
{
    auto seconds = std::make_shared<double>(0);
    std::function<Result<void>(DbConnection &)> read = [seconds](DbConnection &) {
        *seconds = threadCpuSeconds();
        return Result<void>{};
    };
    (void)await(db.run<void>(std::move(read)));
    return *seconds;
}

/// Each thread's CPU time per change over the timed part of a run. The main thread's is summed
/// over the timed calls only; the database thread idles while the input is made.
struct ThreadTimes
{
    explicit ThreadTimes(ZavroDb &db) : db(db), databaseStart(databaseCpuSeconds(db)) {}

    template <typename F> auto timed(F &&f)
    {
        const double start = threadCpuSeconds();
        auto result = f();
        main += threadCpuSeconds() - start;
        return result;
    }

    void report(benchmark::State &state, std::int64_t changes) const
    {
        if (changes == 0)
            return;
        const double database = databaseCpuSeconds(db) - databaseStart;
        state.counters["main us/change"] = main * 1e6 / static_cast<double>(changes);
        state.counters["db us/change"] = database * 1e6 / static_cast<double>(changes);
    }

    ZavroDb &db;
    double databaseStart;
    double main = 0;
};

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

/// A store with `storeSize` session documents "doc<i>", written in one statement with syncing
/// off; the timed runs see the App's mode unless `durable` is false.
struct Store : bench::AppDocumentStore
{
    Store(std::int64_t storeSize, bool durable)
        : bench::AppDocumentStore("ingress.sqlite"), storeSize(storeSize)
    {
        bench::fillWithoutSync(db, [&] { fill(); });
        if (!durable)
            bench::switchSyncOff(db);
    }

    void fill()
    {
        CrdtDocument seed("__ID__", CrdtMeta{created, created, "entity", "u1", {}, {}}, "session");
        seed.fields.set("title", LwwRegister{JsonValue(Json("seed")), created});
        const auto opened = await(db.customSelect("SELECT 1"));
        if (!opened)
            throw std::runtime_error(opened.failure().toString());
        // The rows sit where the store itself files them (a session without a parent is filed
        // under its entity), so a change that leaves a document in place moves no index entry.
        const auto seedRow = CrdtDao::documentRow(seed);
        if (!seedRow)
            throw std::runtime_error(seedRow.failure().toString());
        const auto placement = CrdtDao::placementOf(seedRow.value());
        const SqlValue parent =
            placement.parentId ? SqlValue(*placement.parentId) : SqlValue(SqlNull{});
        const auto filled = await(db.customStatement(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
            "INSERT INTO documents (id, type, entity_id, parent_id, owner_id, crdt_state, "
            "created_hlc, updated_hlc, title) SELECT 'doc' || i, 'session', 'entity', ?, "
            "'u1', replace(?, '__ID__', 'doc' || i), ?, ?, 'seed' FROM n",
            {storeSize, parent, seed.toJson().dump(), created.toString(), created.toString()}));
        if (!filled)
            throw std::runtime_error(filled.failure().toString());
    }

    std::int64_t storeSize;
    SyncHoleBook holes{repo};
    IngressPipeline pipeline{repo, gate, holes};
    IngressPartitioner partitioner{repo};
    PermissionServiceImpl permissions;
};

std::vector<ChangeEntry> page(std::int64_t &n, std::int64_t size, std::int64_t storeSize)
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

/// What the process has written so far (Linux `/proc/self/io`): write calls and bytes, zeros
/// where the file is not there; and the pages SQLite wrote to the database file. The rest of the
/// bytes is the rollback journal (and a few lines of the bench's own output). The journal and
/// database pages a page of changes writes are most of its system time, and these counts do not
/// move with the machine's load.
struct WriteCounts
{
    double calls = 0;
    double bytes = 0;
    double databaseBytes = 0;
    /// Page reads the connection's page cache answered and missed (a miss reads the file).
    double cacheHits = 0;
    double cacheMisses = 0;
};

/// Bytes the connection has written to the database file itself so far, and its page cache's
/// hits and misses.
void readConnectionCounts(ZavroDb &db, WriteCounts &counts)
{
    auto read = std::make_shared<WriteCounts>();
    std::function<Result<void>(DbConnection &)> job = [read](DbConnection &connection) {
        sqlite3 *handle = connection.database().getHandle();
        const auto status = [handle](int what) {
            int value = 0;
            int highwater = 0;
            sqlite3_db_status(handle, what, &value, &highwater, 0);
            return static_cast<double>(value);
        };
        const auto rows = connection.select("PRAGMA page_size");
        const auto *pageSize = rows.empty() || rows[0].values().empty()
                                   ? nullptr
                                   : std::get_if<std::int64_t>(&rows[0].values()[0]);
        read->databaseBytes =
            status(SQLITE_DBSTATUS_CACHE_WRITE) * static_cast<double>(pageSize ? *pageSize : 0);
        read->cacheHits = status(SQLITE_DBSTATUS_CACHE_HIT);
        read->cacheMisses = status(SQLITE_DBSTATUS_CACHE_MISS);
        return Result<void>{};
    };
    (void)await(db.run<void>(std::move(job)));
    counts.databaseBytes = read->databaseBytes;
    counts.cacheHits = read->cacheHits;
    counts.cacheMisses = read->cacheMisses;
}

WriteCounts writeCounts(ZavroDb &db)
{
    WriteCounts counts;
    readConnectionCounts(db, counts);
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0;
    while (io >> key >> value) {
        if (key == "syscw:")
            counts.calls = value;
        else if (key == "wchar:")
            counts.bytes = value;
    }
    return counts;
}

void countWrites(benchmark::State &state, ZavroDb &db, const WriteCounts &before,
                 std::int64_t pages, std::int64_t changes)
{
    if (pages == 0 || changes == 0)
        return;
    const auto after = writeCounts(db);
    const double database = after.databaseBytes - before.databaseBytes;
    const double all = after.bytes - before.bytes;
    state.counters["writes/page"] = (after.calls - before.calls) / static_cast<double>(pages);
    state.counters["journal B/change"] = (all - database) / static_cast<double>(changes);
    state.counters["db file B/change"] = database / static_cast<double>(changes);
    state.counters["cache misses/change"] =
        (after.cacheMisses - before.cacheMisses) / static_cast<double>(changes);
    const double lookups =
        after.cacheHits - before.cacheHits + after.cacheMisses - before.cacheMisses;
    state.counters["cache hit %"] =
        lookups > 0 ? 100.0 * (after.cacheHits - before.cacheHits) / lookups : 0.0;
}

/// Wire change maps of one page through validation, partition and grouped apply; a failure's
/// text, or none.
std::optional<std::string> applyWirePage(Store &store, std::vector<Json> wire)
{
    const auto size = static_cast<std::int64_t>(wire.size());
    auto annotated =
        IngressPipeline::withIngressContext(std::move(wire), "o1", "dizuvorare_server");
    IngressPartitionInputs inputs;
    inputs.permissions = &store.permissions;
    inputs.nowMs = remoteStamp(0).millis + 86'400'000;
    auto parts = await(store.partitioner.partition(std::move(annotated), inputs, {}));
    if (!parts)
        return parts.failure().toString();
    auto applied = await(
        store.pipeline.applyBatchGrouped(std::move(parts).value().annotated, std::string{"o1"}));
    if (!applied)
        return applied.failure().toString();
    if (applied.value().applied != size)
        return std::string{"the wire page did not apply whole"};
    return std::nullopt;
}

std::vector<Json> wirePage(std::int64_t &n, std::int64_t size, std::int64_t storeSize)
{
    std::vector<Json> wire;
    for (const auto &change : page(n, size, storeSize))
        wire.push_back(normalizeIncomingChange(change.toWireJson(true).value(), 6));
    return wire;
}

/// Pages applied before the timed ones, as a long pull has them: statements prepared and the
/// store's pages cached.
constexpr int warmUpPages = 3;

/// Pages of wire change maps through validation, partition and grouped apply into a store of
/// `documents` (in the App's mode when `durable`); `pageSize` gives the size of page i.
void runWirePages(benchmark::State &state, std::int64_t documents, bool durable,
                  const std::function<std::int64_t(std::int64_t)> &pageSize)
{
    Store store(documents, durable);
    std::int64_t n = 1;
    for (int i = 0; i < warmUpPages; ++i) {
        if (const auto failed = applyWirePage(store, wirePage(n, 500, store.storeSize))) {
            state.SkipWithError(failed->c_str());
            return;
        }
    }
    bench::labelDurability(state, store.db);
    std::int64_t changes = 0;
    std::int64_t pages = 0;
    const auto written = writeCounts(store.db);
    startCounting(store.db);
    ThreadTimes times(store.db);
    for (auto _ : state) {
        state.PauseTiming();
        toggleCounting();
        const auto size = pageSize(pages++);
        auto wire = wirePage(n, size, store.storeSize);
        toggleCounting();
        state.ResumeTiming();
        if (const auto failed =
                times.timed([&] { return applyWirePage(store, std::move(wire)); })) {
            state.SkipWithError(failed->c_str());
            break;
        }
        changes += size;
    }
    dumpCounts(store.db, "wire pages", changes);
    countWrites(state, store.db, written, pages, changes);
    times.report(state, changes);
    state.counters["changes/s"] =
        benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kIsRate);
}

void BM_WirePages(benchmark::State &state)
{
    const auto size = state.range(0);
    runWirePages(state, state.range(1), state.range(2) != 0, [size](std::int64_t) { return size; });
}

/// Pulls end in partial pages and deliveries come in every size, so the chunks bind lists of
/// many lengths: pages of 1 to 500 changes.
void BM_RaggedWirePages(benchmark::State &state)
{
    runWirePages(state, state.range(0), state.range(1) != 0,
                 [](std::int64_t i) { return 1 + (i * 263 + 389) % 500; });
}

/// The changes of one page, already decoded, through one ingress chunk; a failure's text, or none.
std::optional<std::string> applyDecodedChunk(Store &store,
                                             std::shared_ptr<const std::vector<ChangeEntry>> shared)
{
    std::vector<std::string> ids;
    for (const auto &change : *shared)
        ids.push_back(change.documentId);
    auto *repo = &store.repo;
    IngressBody body = [shared, repo](IngressContext &ctx) -> QCoro::Task<Result<void>> {
        for (const auto &change : *shared) {
            auto applied = co_await repo->applyChangeAndAppend(ctx, change, "o1");
            if (!applied)
                co_return applied;
        }
        co_return Result<void>{};
    };
    if (const auto ran = await(store.repo.runIngressChunk(body, ids)); !ran)
        return ran.failure().toString();
    return std::nullopt;
}

void BM_DecodedChunks(benchmark::State &state)
{
    Store store(state.range(1), state.range(2) != 0);
    const auto size = state.range(0);
    std::int64_t n = 1;
    for (int i = 0; i < warmUpPages; ++i) {
        if (const auto failed = applyDecodedChunk(
                store, std::make_shared<std::vector<ChangeEntry>>(page(n, 500, store.storeSize)))) {
            state.SkipWithError(failed->c_str());
            return;
        }
    }
    bench::labelDurability(state, store.db);
    const auto written = writeCounts(store.db);
    startCounting(store.db);
    ThreadTimes times(store.db);
    for (auto _ : state) {
        state.PauseTiming();
        toggleCounting();
        auto shared = std::make_shared<std::vector<ChangeEntry>>(page(n, size, store.storeSize));
        toggleCounting();
        state.ResumeTiming();
        if (const auto failed =
                times.timed([&] { return applyDecodedChunk(store, std::move(shared)); })) {
            state.SkipWithError(failed->c_str());
            break;
        }
    }
    const auto changes = static_cast<std::int64_t>(state.iterations()) * size;
    dumpCounts(store.db, "decoded chunks", changes);
    countWrites(state, store.db, written, static_cast<std::int64_t>(state.iterations()), changes);
    times.report(state, changes);
    state.counters["changes/s"] =
        benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kIsRate);
}

/// Page size, stored documents and mode (1: the App's durability, 0: syncing off) of each run.
void storeSizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"page", "documents", "durable"});
    for (const std::int64_t documents : {1'000, 10'000, 100'000})
        b->Args({500, documents, 1});
}

} // namespace

BENCHMARK(BM_WirePages)
    ->Apply(storeSizes)
    ->Args({500, 100'000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_RaggedWirePages)
    ->ArgNames({"documents", "durable"})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_DecodedChunks)
    ->Apply(storeSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zavro::bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string wire = "BM_WirePages/page:500/documents:";
    const std::string decoded = "BM_DecodedChunks/page:500/documents:";
    const std::string suffix = "/durable:1/process_time/real_time";
    reporter.printRatio("wire pages over decoded chunks, 10^5 documents", wire + "100000" + suffix,
                        decoded + "100000" + suffix, "the wire path's cost over the store");
    reporter.printRealTimeRatio("wire pages at 10^5 documents over 10^3", wire + "100000" + suffix,
                                wire + "1000" + suffix, "target: at most 1.2");
    benchmark::Shutdown();
    return 0;
}
