// The store a benchmark measures is opened as the App opens its own file (openAppDatabase), so
// that its figures carry the App's journal and durability; each benchmark names that mode in its
// label. Filling a large store may run with syncing off, but the timed loop runs in the mode the
// file opened with, unless a run asks for the sync-off figure and says so. The header needs no
// benchmark library, so the data tests pin that this store opens as the App's does.
#pragma once

#include "bench/await_task.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/sync/local_write_gate.h"

#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace zavro::bench {

/// A store file in a folder of its own, opened as the App opens its file, with the document store
/// over it; the folder goes with it.
struct AppDocumentStore
{
    explicit AppDocumentStore(const char *fileName = "zavro_db.sqlite")
        : database(openAppDatabase(dir.filePath(fileName).toStdString()))
    {}

    QTemporaryDir dir;
    std::shared_ptr<ZavroDb> database;
    ZavroDb &db = *database;
    CrdtDao dao{db};
    LocalWriteGate gate;
    CrdtDocumentRepositoryImpl repo{dao, &gate};
};

/// The mode the connection of `db` runs under now; throws when it cannot be read.
inline DbDurability durabilityOf(ZavroDb &db)
{
    auto read = await(readDbDurability(db));
    if (!read)
        throw std::runtime_error(read.failure().toString());
    return std::move(read).value();
}

/// Runs `fill` with syncing off, then sets the connection back to the mode it opened with (the
/// App's) and checks that it is in force again; throws otherwise.
template <typename Fill> void fillWithoutSync(ZavroDb &db, Fill &&fill)
{
    const auto app = durabilityOf(db);
    if (auto off = await(db.customStatement("PRAGMA synchronous = OFF")); !off)
        throw std::runtime_error(off.failure().toString());
    std::forward<Fill>(fill)();
    // The level names are SQLite's own keywords, never outside input.
    if (auto back = await(db.customStatement("PRAGMA synchronous = " + app.synchronous)); !back)
        throw std::runtime_error(back.failure().toString());
    if (durabilityOf(db) != app)
        throw std::runtime_error("the store did not return to the App's durability");
}

/// Switches syncing off for a run that reports the sync-off figure beside the durable one.
inline void switchSyncOff(ZavroDb &db)
{
    if (auto off = await(db.customStatement("PRAGMA synchronous = OFF")); !off)
        throw std::runtime_error(off.failure().toString());
}

/// The mode the store of `db` runs under now: "journal delete, synchronous full" (the App's), or
/// the sync-off mode marked as not the App's; `more` follows after a comma.
inline std::string durabilityLabel(ZavroDb &db, const std::string &more = {})
{
    const auto now = durabilityOf(db);
    auto label = now.label();
    if (now.synchronous == "off")
        label += " (not the App's)";
    if (!more.empty())
        label += ", " + more;
    return label;
}

/// Labels a benchmark run (`benchmark::State`) with `durabilityLabel`.
template <typename State>
void labelDurability(State &state, ZavroDb &db, const std::string &more = {})
{
    state.SetLabel(durabilityLabel(db, more));
}

} // namespace zavro::bench
