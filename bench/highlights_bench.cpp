// The highlights page recomputes its whole list from every scene, team and session document on
// each emission of the store. Measured in the same run:
// - the list over 10,000 and 50,000 scenes with 1 and 20 approved slots, against decoding the
//   same documents alone (ratio: what the filter, the lookups and the sort add to the reads);
// - 1,000 synced scene changes in ingress chunks of 50 into a store of 10,000 scenes, counting
//   how often the combined watches emit (each emission is one recomputation).
#include "app/features/my_highlights/highlight_list.h"

#include "bench/app_store.h"
#include "bench/await_task.h"
#include "bench/cpu_time_reporter.h"

#include "core/stream/stream_combinators.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/crdt/local_write_transaction.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/crdt/entity_document_mapper.h"
#include "domain/crdt/scene_document_mapper.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace zavro;
using namespace zavro::bench;

namespace {

// A time n milliseconds after a fixed base, with counter 0. A larger n is a later write and wins
// in a last-writer-wins register, which the synced changes below depend on.
Hlc stamp(std::int64_t n, const char *node = "me")
{
    return Hlc{1'700'000'000'000 + n, 0, node};
}

std::string numbered(const char *prefix, std::int64_t n)
{
    std::string text(prefix);
    text.append(std::to_string(n));
    return text;
}

/// `scenes` scenes over 200 sessions of 20 teams; each tags two of 400 roster slots, some carry
/// no timestamp, one in 50 is deleted.
struct World
{
    // Everything follows from the index, so each run measures the same data. Because 20 divides
    // 200, a scene's team is also its session's team: scene 215 gets entity15 and session15, which
    // itself belongs to entity15.
    explicit World(std::int64_t scenes)
    {
        for (int e = 0; e < 20; ++e) {
            CrdtDocument team(numbered("entity", e),
                              CrdtMeta{stamp(0), stamp(0), std::nullopt, "u1", {}, {}}, "entity");
            team.fields.set("name", LwwRegister{JsonValue(numbered("Team ", e)), stamp(1)});
            entities.push_back(std::move(team));
        }
        for (int s = 0; s < 200; ++s) {
            CrdtDocument session(
                numbered("session", s),
                CrdtMeta{stamp(0), stamp(0), numbered("entity", s % 20), "u1", {}, {}}, "session");
            if (s % 40 == 0)
                session.flags.set("deleted", LwwFlag{true, stamp(2)});
            sessions.push_back(std::move(session));
        }
        for (std::int64_t i = 0; i < scenes; ++i) {
            CrdtDocument scene(numbered("scene", i),
                               CrdtMeta{stamp(i), stamp(i), numbered("entity", i % 20), "u1",
                                        numbered("session", i % 200), std::nullopt},
                               "scene");
            scene.fields.set("title", LwwRegister{JsonValue(numbered("Szene ", i)), stamp(i)});
            // Scenes 0, 7, 14 and so on have no timestamp. All the others share one, so it cannot
            // order them among themselves.
            if (i % 7 != 0)
                scene.fields.set(
                    "timestamp",
                    LwwRegister{JsonValue(std::string("2026-03-01T10:00:00Z")), stamp(i)});
            // 7919 and 104729 share no factor with 400, so over any 400 scenes in a row each
            // multiplier reaches every slot once. Scene 1 tags slot319 and slot329; when i is a
            // multiple of 40, both lines name the same slot.
            SimpleOrSet tagged;
            tagged.add(numbered("slot", (i * 7919) % 400), stamp(i));
            tagged.add(numbered("slot", (i * 104729) % 400), stamp(i));
            scene.sets.set("roster_slot_ids", std::move(tagged));
            if (i % 50 == 0)
                scene.flags.set("deleted", LwwFlag{true, stamp(i + 1)});
            this->scenes.push_back(std::move(scene));
        }
    }
    std::vector<CrdtDocument> scenes;
    std::vector<CrdtDocument> entities;
    std::vector<CrdtDocument> sessions;
};

// Steps of 17 keep the ids distinct and within the 400 tagged slots: 20 of them run from slot1 to
// slot324.
MyRosterSnapshot approvedSlots(int count)
{
    MyRosterSnapshot snapshot;
    for (int i = 0; i < count; ++i) {
        MyRosterSlot slot;
        // "slot0" is tagged only by scenes whose number is a multiple of 400, all deleted.
        slot.id = numbered("slot", i * 17 + 1);
        slot.entityId = numbered("entity", i % 20);
        slot.number = std::to_string(i + 1);
        snapshot.slots.push_back(std::move(slot));
    }
    return snapshot;
}

void BM_Highlights(benchmark::State &state)
{
    // The documents and the roster are built before the loop, so only highlightsFrom is timed. No
    // team in the world has the personal id used below.
    const World world(state.range(0));
    const auto snapshot = approvedSlots(static_cast<int>(state.range(1)));
    const std::optional<std::string> personal = "entity_personal";
    std::size_t shown = 0;
    for (auto _ : state) {
        const auto items =
            highlightsFrom(world.scenes, world.entities, world.sessions, snapshot, personal);
        shown = items.size();
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["highlights"] = double(shown);
}

// The baseline for BM_Highlights: the mappers alone, over the scene and team documents. The count
// restarts at 0 in each pass, so the counter shows what one pass decoded, not a running sum.
void BM_DecodeOnly(benchmark::State &state)
{
    const World world(state.range(0));
    const SceneDocumentMapper scenes;
    const EntityDocumentMapper entities;
    std::size_t read = 0;
    for (auto _ : state) {
        read = 0;
        for (const auto &document : world.scenes)
            read += scenes.fromDocument(document) ? 1 : 0;
        for (const auto &document : world.entities)
            read += entities.fromDocument(document) ? 1 : 0;
        benchmark::DoNotOptimize(read);
    }
    state.counters["documents"] = double(read);
}

// Bounded by a number of passes, not by time, and silent about the outcome: after a million passes
// the caller goes on even if done still does not hold.
void spinUntil(const std::function<bool()> &done)
{
    for (int i = 0; i < 1'000'000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// 1,000 synced title changes of scenes in chunks of 50, each chunk awaited, with the three
/// watches of the highlights page combined as the page does.
void BM_SyncedEmissions(benchmark::State &state)
{
    // Declared first so that it is removed last, once the repository and the database opened
    // inside it are gone.
    QTemporaryDir dir;
    // Opened as the App opens its file, so the chunks commit under the App's durability.
    const auto database = openAppDatabase(dir.filePath("highlights.sqlite").toStdString());
    ZavroDb &db = *database;
    CrdtDao dao{db};
    CrdtDocumentRepositoryImpl repo{dao};
    // Set before the first document is stored. The handler appends through the transaction it is
    // given, under "o1", the same id the ingress body passes.
    repo.setLocalChangeHandlers({}, [] {
        return LocalPersist(
            [](LocalWriteTransaction &transaction, const std::vector<ChangeEntry> &changes) {
                return transaction.appendLocalChanges(changes, "o1");
            });
    });
    const World world(10'000);
    // The store is filled outside the measured loop, one awaited write per document, 10,220 in
    // all. A failed write ends the run before any watch exists.
    for (const auto *set : {&world.entities, &world.sessions, &world.scenes}) {
        for (const auto &document : *set) {
            if (const auto written = await(repo.upsertDocument(document)); !written) {
                state.SkipWithError(written.failure().toString().c_str());
                return;
            }
        }
    }
    const auto snapshot = approvedSlots(20);
    std::int64_t emissions = 0;
    // The watches' default arguments live on the interface.
    DocumentRepository &documents = repo;
    // The order here is the order of the arguments below: all[0] scenes, all[1] teams, all[2]
    // sessions. Swapping two would still compile, as the three streams have the same type.
    auto combined = combineLatest(std::vector<Stream<std::vector<CrdtDocument>>>{
        documents.watchDocumentsByType("scene"), documents.watchDocumentsByType("entity"),
        documents.watchDocumentsByType("session", std::nullopt, true)});
    // The list is recomputed on each emission, so its cost falls inside the measured time.
    // snapshot and emissions are captured by reference and must outlive the subscription; being
    // declared earlier, they do.
    auto subscription = combined.listen([&](const std::vector<std::vector<CrdtDocument>> &all) {
        benchmark::DoNotOptimize(highlightsFrom(all[0], all[1], all[2], snapshot, std::nullopt));
        ++emissions;
    });
    // The first emission is the initial load. Waiting for it before the starting count is taken
    // keeps it out of the result.
    spinUntil([&] { return emissions > 0; });
    bench::labelDurability(state, db);
    std::int64_t n = 0;
    std::int64_t changes = 0;
    const std::int64_t before = emissions;
    for (auto _ : state) {
        for (int chunk = 0; chunk < 20; ++chunk) {
            std::vector<ChangeEntry> batch;
            std::vector<std::string> ids;
            // n runs on across the chunks. 7919 shares no factor with 10,000, so the 1,000 changes
            // hit 1,000 different scenes: 0, 7919, 5838 and so on.
            for (int i = 0; i < 50; ++i, ++n) {
                // The stored titles are stamped 9,999 at the latest, so 100,000 + n is later than
                // all of them and each change wins over the title it meets.
                const auto hlc = stamp(100'000 + n, "peer");
                ids.push_back(numbered("scene", (n * 7919) % 10'000));
                batch.push_back(ChangeEntry{
                    .hlc = hlc,
                    .createdAt = stamp(0),
                    .ownerId = "u1",
                    .documentId = ids.back(),
                    .documentType = "scene",
                    .operation = FieldSetOperation{"title", JsonValue(numbered("r", n)), hlc}});
            }
            auto shared = std::make_shared<std::vector<ChangeEntry>>(std::move(batch));
            auto *store = &repo;
            // The captures live in the closure, not in the coroutine's frame, so the closure being
            // run has to last until the coroutine ends. Keep this a local that is still alive when
            // await returns.
            IngressBody body = [shared, store](IngressContext &ctx) -> QCoro::Task<Result<void>> {
                for (const auto &change : *shared) {
                    // Changes are applied one after another; the first failure ends the loop and
                    // becomes the result of the body.
                    auto applied = co_await store->applyChangeAndAppend(ctx, change, "o1");
                    if (!applied)
                        co_return applied;
                }
                co_return Result<void>{};
            };
            if (const auto ran = await(repo.runIngressChunk(body, ids)); !ran)
                state.SkipWithError(ran.failure().toString().c_str());
            changes += 50;
        }
        const auto target = emissions;
        spinUntil([&] { return emissions >= target; });
    }
    // Let the last live-query runs land before counting.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Scaled to 1,000 changes: one emission for each of the 20 chunks would show as 20.
    state.counters["emissions/1000 changes"] =
        changes > 0 ? double(emissions - before) * 1000.0 / double(changes) : 0;
}

BENCHMARK(BM_Highlights)
    ->Args({10'000, 1})
    ->Args({10'000, 20})
    ->Args({50'000, 1})
    ->Args({50'000, 20})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnly)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncedEmissions)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *size : {"10000", "50000"}) {
        // The names must match those the library builds from the registered arguments, such as
        // BM_Highlights/10000/20. Both slot counts are divided by the same decoding run of their
        // size, which gives four ratios.
        for (const char *slots : {"1", "20"}) {
            const std::string name = std::string("BM_Highlights/") + size + "/" + slots;
            reporter.printRatio((name + " / decoding alone").c_str(), name,
                                std::string("BM_DecodeOnly/") + size, "the list's own share");
        }
    }
    benchmark::Shutdown();
    return 0;
}
