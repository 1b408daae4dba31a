// Rows per second of one batch of inserts through ZavroDb (records checked, statements built,
// posted to the database thread and awaited) against raw prepared SQLite inserts in one
// transaction on the same kind of file. The layer should stay within a factor of two. Both open
// their file with the engine's own journal and synchronous mode, as the App does; "nosync:1" rows
// turn the commit's sync off, and each row's label names the mode it ran in.
#include "bench/app_store.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/table_description.h"
#include "data/services/zavro_db/zavro_db.h"

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <array>
#include <optional>

using namespace zavro;

namespace {

constexpr const char *createSql =
    R"(CREATE TABLE IF NOT EXISTS "samples" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )"
    R"("name" TEXT NOT NULL, "score" REAL NOT NULL, "done" INTEGER NOT NULL DEFAULT 0 )"
    R"(CHECK ("done" IN (0, 1)), "created_at" TEXT NOT NULL);)";

constexpr std::array sampleColumns = {
    ColumnDescription{.name = "id"},
    ColumnDescription{.name = "name", .required = true},
    ColumnDescription{.name = "score", .required = true},
    ColumnDescription{.name = "done"},
    ColumnDescription{.name = "created_at", .required = true},
};
const TableDescription sampleTable{"samples", "SampleTableCompanion", sampleColumns};

const DbDateTime sampleTime = DbDateTime::utc(DbInstant{std::chrono::seconds{1709287200}});

template <typename T> QCoro::Task<> storeInto(QCoro::Task<T> task, std::optional<T> &out)
{
    out.emplace(co_await std::move(task));
}

template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> out;
    auto store = storeInto(std::move(task), out);
    while (!out)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return std::move(*out);
}

void layerBatchInsert(benchmark::State &state)
{
    QTemporaryDir dir;
    ZavroDb db(dir.filePath("bench.sqlite").toStdString(), [](SQLite::Database &raw) {
        raw.exec(createSql);
        return Result<void>();
    });
    // The first statement opens and migrates the file; the raw side opens outside its loop too.
    if (const auto opened = await(db.customSelect("SELECT 1")); !opened)
        state.SkipWithError(opened.failure().toString().c_str());
    if (state.range(1) != 0)
        (void)await(db.customStatement("PRAGMA synchronous = OFF"));
    bench::labelDurability(state, db);
    const auto rows = state.range(0);
    for (auto _ : state) {
        const auto written = await(db.batch([rows](DbBatch &batch) {
            for (std::int64_t i = 0; i < rows; ++i) {
                ColumnValues values;
                ColumnSlot<std::string> name = "sample " + std::to_string(i);
                ColumnSlot<double> score = static_cast<double>(i) / 7.0;
                ColumnSlot<bool> done = i % 2 == 0;
                ColumnSlot<DbDateTime> createdAt = sampleTime;
                (void)putColumn(values, "name", name);
                (void)putColumn(values, "score", score);
                (void)putColumn(values, "done", done);
                (void)putColumn(values, "created_at", createdAt);
                batch.insert(sampleTable, std::move(values));
            }
        }));
        if (!written)
            state.SkipWithError(written.failure().toString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void rawPreparedInsert(benchmark::State &state)
{
    QTemporaryDir dir;
    SQLite::Database db(dir.filePath("bench.sqlite").toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(createSql);
    if (state.range(1) != 0)
        db.exec("PRAGMA synchronous = OFF");
    {
        const std::string journal = db.execAndGet("PRAGMA journal_mode").getString();
        const int sync = db.execAndGet("PRAGMA synchronous").getInt();
        const DbDurability mode{journal, sync == 0   ? "off"
                                         : sync == 1 ? "normal"
                                         : sync == 2 ? "full"
                                                     : "extra"};
        state.SetLabel(mode.label() + (sync == 0 ? " (not the App's)" : ""));
    }
    sqlite3 *handle = db.getHandle();
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(handle,
                       R"(INSERT INTO "samples" ("name", "score", "done", "created_at") )"
                       R"(VALUES (?,?,?,?))",
                       -1, &insert, nullptr);
    const auto rows = state.range(0);
    const std::string time = formatDbDateTime(sampleTime).value();
    for (auto _ : state) {
        sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
        for (std::int64_t i = 0; i < rows; ++i) {
            const std::string name = "sample " + std::to_string(i);
            sqlite3_bind_text(insert, 1, name.c_str(), static_cast<int>(name.size()),
                              SQLITE_STATIC);
            sqlite3_bind_double(insert, 2, static_cast<double>(i) / 7.0);
            sqlite3_bind_int64(insert, 3, i % 2 == 0 ? 1 : 0);
            sqlite3_bind_text(insert, 4, time.c_str(), static_cast<int>(time.size()),
                              SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(handle));
            sqlite3_reset(insert);
        }
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

// Arguments: rows per batch, and 1 to switch off the commit's sync, which on a busy disk hides
// the cost of the layer itself behind the cost of the flush.
#define ZAVRO_DB_BENCH_ARGS                                                                        \
    ArgNames({"rows", "nosync"})                                                                   \
        ->Args({1000, 0})                                                                          \
        ->Args({10000, 0})                                                                         \
        ->Args({1000, 1})                                                                          \
        ->Args({10000, 1})                                                                         \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime()
BENCHMARK(layerBatchInsert)->ZAVRO_DB_BENCH_ARGS;
BENCHMARK(rawPreparedInsert)->ZAVRO_DB_BENCH_ARGS;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
