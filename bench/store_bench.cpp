// The document store under load: local upserts per second into a store of 10k and 100k
// documents, ingress chunks of remote changes per second, and how long a watchByType query takes
// to emit after a write while 100 queries are open. The store is opened as the App opens its file
// and every timed loop runs under the App's journal and durability, which each row's label names.
#include "bench/app_store.h"
#include "bench/await_task.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/documents/tag_definition/tag_definition_document.h"

#include "crdt/clock/hlc_clock.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

using namespace zavro;

namespace {

using bench::await;

void spinUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

/// `prefix` followed by the number; appended rather than concatenated, which GCC 12's -Wrestrict
/// misreads at -O2.
std::string numbered(const char *prefix, std::int64_t n)
{
    std::string text(prefix);
    text.append(std::to_string(n));
    return text;
}

Hlc stamp(std::int64_t n, const char *node = "me")
{
    return Hlc{1'700'000'000'000 + n, 0, node};
}

CrdtDocument document(const std::string &id, const std::string &type,
                      std::optional<std::string> entity)
{
    return CrdtDocument(
        id, CrdtMeta{stamp(0), stamp(0), std::move(entity), "u1", std::nullopt, std::nullopt},
        type);
}

CrdtDocument titled(CrdtDocument d, const std::string &title, const Hlc &hlc)
{
    d.fields.set("title", LwwRegister{JsonValue(nlohmann::ordered_json(title)), hlc});
    return d;
}

/// A store file with `count` documents "doc<i>" of `type`, spread over `entities` entities,
/// written in one statement with syncing off so that setting up 100k documents takes a moment
/// only; the App's mode is back in force before any timed loop.
struct Store
{
    explicit Store(std::int64_t count, const std::string &type = "session", int entities = 100)
    {
        bench::fillWithoutSync(db, [&] { fill(count, type, entities); });
        repo.setLocalChangeHandlers({}, [] {
            return LocalPersist(
                [](LocalWriteTransaction &transaction, const std::vector<ChangeEntry> &changes) {
                    return transaction.appendLocalChanges(changes, "o1");
                });
        });
    }

    void fill(std::int64_t count, const std::string &type, int entities)
    {
        const auto state =
            titled(document("__ID__", type, "__ENTITY__"), "seed", stamp(1)).toJson();
        const auto opened = await(db.customSelect("SELECT 1"));
        if (!opened)
            throw std::runtime_error(opened.failure().toString());
        const auto filled = await(db.customStatement(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
            "INSERT INTO documents (id, type, entity_id, parent_id, owner_id, crdt_state, "
            "created_hlc, updated_hlc, title) SELECT 'doc' || i, ?, 'entity' || (i % ?), "
            "'entity' || (i % ?), 'u1', replace(replace(?, '__ID__', 'doc' || i), '__ENTITY__', "
            "'entity' || (i % ?)), ?, ?, 'seed' FROM n",
            {count, type, std::int64_t{entities}, std::int64_t{entities}, state.dump(),
             std::int64_t{entities}, stamp(0).toString(), stamp(1).toString()}));
        if (!filled)
            throw std::runtime_error(filled.failure().toString());
    }

    QTemporaryDir dir;
    std::shared_ptr<ZavroDb> database = openAppDatabase(dir.filePath("store.sqlite").toStdString());
    ZavroDb &db = *database;
    CrdtDao dao{db};
    CrdtDocumentRepositoryImpl repo{dao};
};

void localUpserts(benchmark::State &state)
{
    Store store(state.range(0));
    bench::labelDurability(state, store.db);
    std::int64_t n = 10;
    for (auto _ : state) {
        const auto id = numbered("doc", (n * 7919) % state.range(0));
        const auto d = titled(document(id, "session", numbered("entity", n % 100)),
                              numbered("t", n), stamp(n));
        ++n;
        if (const auto written = await(store.repo.upsertDocument(d)); !written)
            state.SkipWithError(written.failure().toString().c_str());
    }
    state.SetItemsProcessed(state.iterations());
}

void ingressChunks(benchmark::State &state)
{
    Store store(10'000);
    bench::labelDurability(state, store.db);
    const std::int64_t perChunk = state.range(0);
    std::int64_t n = 10;
    for (auto _ : state) {
        std::vector<ChangeEntry> changes;
        std::vector<std::string> ids;
        for (std::int64_t i = 0; i < perChunk; ++i, ++n) {
            const auto hlc = stamp(n, "peer");
            ids.push_back(numbered("doc", (n * 7919) % 10'000));
            changes.push_back(ChangeEntry{
                .hlc = hlc,
                .createdAt = stamp(0),
                .ownerId = "u1",
                .documentId = ids.back(),
                .documentType = "session",
                .operation = FieldSetOperation{"title", JsonValue(numbered("r", n)), hlc}});
        }
        auto shared = std::make_shared<std::vector<ChangeEntry>>(std::move(changes));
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
            state.SkipWithError(ran.failure().toString().c_str());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["changes/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * perChunk), benchmark::Counter::kIsRate);
}

/// 100 open watchByType queries over a store of 10k scenes; each iteration writes one scene and
/// waits until the queries it concerns have emitted. Mode 0: the queries watch 100 different
/// entities, so a write concerns one of them. Mode 1: all 100 watch the whole type, so a write
/// concerns every one. Mode 2: as mode 0, but each write is announced for the whole documents
/// table, which re-runs all 100 queries, as every write did before queries listened by key.
/// Equal queries share one run, so mode 1 sends one statement a write and decodes one row.
void watchReEmission(benchmark::State &state)
{
    Store store(10'000, "scene");
    bench::labelDurability(state, store.db);
    const bool sameType = state.range(0) == 1;
    const bool wholeTable = state.range(0) == 2;
    constexpr int watches = 100;
    std::vector<std::int64_t> emitted(watches, 0);
    std::vector<Subscription> subscriptions;
    for (int k = 0; k < watches; ++k) {
        auto stream = sameType
                          ? store.repo.watchDocumentsByType("scene", std::nullopt, false)
                          : store.repo.watchDocumentsByType("scene", numbered("entity", k), false);
        subscriptions.push_back(
            stream.listen([&emitted, k](const std::vector<CrdtDocument> &) { ++emitted[k]; }));
    }
    spinUntil(
        [&] { return std::all_of(emitted.begin(), emitted.end(), [](auto e) { return e > 0; }); });
    std::int64_t n = 10;
    const std::int64_t runsBefore = store.db.liveQueryRuns();
    for (auto _ : state) {
        const int k = static_cast<int>(n % watches);
        const auto id = numbered("doc", k + watches * ((n / watches) % 100));
        const auto before = emitted;
        const auto d =
            titled(document(id, "scene", numbered("entity", k)), numbered("t", n), stamp(n));
        ++n;
        if (const auto written = await(store.repo.upsertDocument(d)); !written)
            state.SkipWithError(written.failure().toString().c_str());
        if (wholeTable)
            store.db.markTablesUpdated(TableSet{"documents"});
        if (sameType || wholeTable)
            spinUntil([&] {
                for (int i = 0; i < watches; ++i)
                    if (emitted[i] == before[i])
                        return false;
                return true;
            });
        else
            spinUntil([&] { return emitted[k] > before[k]; });
    }
    std::int64_t total = 0;
    for (const auto e : emitted)
        total += e;
    state.counters["emissions/write"] =
        static_cast<double>(total - watches) / static_cast<double>(state.iterations());
    state.counters["queries/write"] = static_cast<double>(store.db.liveQueryRuns() - runsBefore) /
                                      static_cast<double>(state.iterations());
}

/// A local save of a new seven-register tag definition into a store of 10k definitions, as the
/// tag repository saves: the read, the row, the persist hook's append batch and the clock in one
/// job on the database thread, which the round-trip counter shows.
void tagDefinitionSaves(benchmark::State &state)
{
    Store store(10'000, std::string{TagDefinitionKeys::type});
    bench::labelDurability(state, store.db);
    auto clock = HlcClock::create("me").value();
    std::int64_t n = 0;
    const std::int64_t tripsBefore = store.db.roundTrips();
    for (auto _ : state) {
        SceneTagDefinition definition;
        definition.id = numbered("tag", n++);
        definition.label = numbered("Tag ", n);
        definition.categoryId = "cat_1";
        definition.entityId = "entity1";
        definition.ownerId = "u1";
        HlcClock *stamps = &clock;
        const auto saved = await(store.repo.editDocument(
            definition.id, [stamps, definition](const std::optional<CrdtDocument> &stored) {
                return Result<std::optional<CrdtDocument>>{
                    TagDefinitionDocument::write(stored, definition, *stamps)};
            }));
        if (!saved)
            state.SkipWithError(saved.failure().toString().c_str());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["round trips/save"] = static_cast<double>(store.db.roundTrips() - tripsBefore) /
                                         static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(tagDefinitionSaves)->UseRealTime();
BENCHMARK(localUpserts)->ArgName("documents")->Arg(10'000)->Arg(100'000)->UseRealTime();
BENCHMARK(ingressChunks)
    ->ArgName("changes")
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(watchReEmission)
    ->ArgName("mode")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
