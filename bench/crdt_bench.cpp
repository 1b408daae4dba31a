// Changes per second of the CRDT model: applying changes to one growing document and to many
// documents, merging replicas, and the wire round trip. items_per_second is changes per second.
#include "crdt/changes/change_entry.h"
#include "crdt/document/crdt_document.h"
#include "crdt/operations/apply_crdt_operation.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <vector>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

// GCC 12 warns falsely (-Wrestrict) on `"literal" + std::string` in optimised builds.
std::string named(const char *prefix, int i)
{
    return std::string(prefix).append(std::to_string(i));
}

const Hlc created{1700000000000, 0, "dev_a"};

CrdtMeta meta()
{
    return CrdtMeta{created, created, "e1", "u1", std::nullopt, std::nullopt};
}

enum class Kind { FieldSet, SetAdd, MapPut, Mixed };

// Change i of document `documentId`; every change touches a part of its own, so the document
// grows with N and a cost that follows the document size would show.
ChangeEntry makeChange(Kind kind, int i, const std::string &documentId)
{
    const Hlc stamp{created.millis + 1 + i / 1000, i % 1000, "dev_a"};
    const std::string name = named("p", i);
    if (kind == Kind::Mixed)
        kind = static_cast<Kind>(i % 3);
    CrdtOperation operation =
        FieldSetOperation{name, Json{{"value", i}, {"label", "scene title"}}, stamp};
    if (kind == Kind::SetAdd)
        operation = SetAddOperation{"tags", name, stamp};
    if (kind == Kind::MapPut) {
        CrdtDocument child(std::string("sc_").append(name),
                           CrdtMeta{created, stamp, "e1", "u1", documentId, "scenes"}, "scene");
        child.fields.set("title", LwwRegister{Json("title"), stamp});
        child.fields.set("startMs", LwwRegister{Json(i * 1000), stamp});
        child.sets.findOrInsert("tags", [] { return SimpleOrSet{}; }).add("goal", stamp);
        operation = MapPutOperation{"scenes", child.id,
                                    std::make_shared<const CrdtDocument>(std::move(child))};
    }
    return ChangeEntry{stamp,      created,      "u1",
                       documentId, "session",    std::move(operation),
                       "e1",       std::nullopt, std::nullopt};
}

std::vector<ChangeEntry> makeChanges(Kind kind, int count, int documents = 1)
{
    std::vector<ChangeEntry> changes;
    changes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        changes.push_back(makeChange(kind, i, named("s_", documents == 1 ? 0 : i % documents)));
    return changes;
}

void applyToOneDocument(benchmark::State &state, Kind kind)
{
    const auto changes = makeChanges(kind, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CrdtDocument document("s_0", meta(), "session");
        for (const auto &change : changes) {
            if (!applyCrdtOperationInPlace(document, change).ok())
                state.SkipWithError("apply failed");
        }
        benchmark::DoNotOptimize(document);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ApplyFieldSetToOneDocument(benchmark::State &state)
{
    applyToOneDocument(state, Kind::FieldSet);
}
void BM_ApplySetAddToOneDocument(benchmark::State &state)
{
    applyToOneDocument(state, Kind::SetAdd);
}
void BM_ApplyMapPutToOneDocument(benchmark::State &state)
{
    applyToOneDocument(state, Kind::MapPut);
}

// One change at a time to a document that already holds N fields, N child documents and N set
// elements: the cost per change must stay flat as N grows.
void BM_ApplyOneChangeToLargeDocument(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    CrdtDocument document("s_0", meta(), "session");
    for (const Kind kind : {Kind::FieldSet, Kind::SetAdd, Kind::MapPut}) {
        for (const auto &change : makeChanges(kind, count)) {
            if (!applyCrdtOperationInPlace(document, change).ok())
                state.SkipWithError("setup failed");
        }
    }
    std::vector<ChangeEntry> updates;
    for (int i = 0; i < 3000; ++i) {
        auto change = makeChange(static_cast<Kind>(i % 3), (i * 7919) % count, "s_0");
        // Newer than everything in the document: each update really writes.
        change.hlc.millis += 1'000'000 + i;
        if (auto *field = std::get_if<FieldSetOperation>(&change.operation.kind()))
            change = ChangeEntry{
                change.hlc, created,      "u1",
                "s_0",      "session",    FieldSetOperation{field->field, field->value, change.hlc},
                "e1",       std::nullopt, std::nullopt};
        updates.push_back(std::move(change));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        if (!applyCrdtOperationInPlace(document, updates[next]).ok())
            state.SkipWithError("apply failed");
        next = (next + 1) % updates.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// N mixed changes spread over N / 10 documents, each looked up by id as the store would.
void BM_ApplyMixedToManyDocuments(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const int documentCount = std::max(1, count / 10);
    const auto changes = makeChanges(Kind::Mixed, count, documentCount);
    for (auto _ : state) {
        InsertionOrderedMap<CrdtDocument> documents;
        for (const auto &change : changes) {
            auto &document = documents.findOrInsert(change.documentId, [&] {
                return CrdtDocument(change.documentId, meta(), "session");
            });
            if (!applyCrdtOperationInPlace(document, change).ok())
                state.SkipWithError("apply failed");
        }
        benchmark::DoNotOptimize(documents);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Two replicas of one document with N fields each, half of them shared with other stamps.
void BM_MergeTwoReplicas(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    CrdtDocument own("s_0", meta(), "session");
    CrdtDocument other("s_0", meta(), "session");
    for (int i = 0; i < count; ++i) {
        own.fields.set(named("f", i), LwwRegister{Json(i), Hlc{created.millis + i, 0, "dev_a"}});
        other.fields.set(named("f", i + count / 2),
                         LwwRegister{Json(-i), Hlc{created.millis + i, 0, "dev_b"}});
    }
    for (auto _ : state) {
        auto merged = CrdtDocument::merge(own, other);
        if (!merged.ok())
            state.SkipWithError("merge failed");
        benchmark::DoNotOptimize(merged);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// toWireJson on the envelope-only wire, its text, the parse, and fromWireJson, per change.
void BM_WireRoundTrip(benchmark::State &state)
{
    const auto changes = makeChanges(Kind::Mixed, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const auto &change : changes) {
            auto wire = change.toWireJson(true);
            auto read = ChangeEntry::fromWireJson(Json::parse(wire->dump()), true);
            if (!read.ok())
                state.SkipWithError("round trip failed");
            benchmark::DoNotOptimize(read);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

#define ZAVRO_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ApplyFieldSetToOneDocument) ZAVRO_SIZES;
BENCHMARK(BM_ApplySetAddToOneDocument) ZAVRO_SIZES;
BENCHMARK(BM_ApplyMapPutToOneDocument) ZAVRO_SIZES;
BENCHMARK(BM_ApplyOneChangeToLargeDocument)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_ApplyMixedToManyDocuments) ZAVRO_SIZES;
BENCHMARK(BM_MergeTwoReplicas) ZAVRO_SIZES;
BENCHMARK(BM_WireRoundTrip) ZAVRO_SIZES;

BENCHMARK_MAIN();
