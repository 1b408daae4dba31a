/*
 * Counts this device's changes that lie beyond the confirmed frontier of their organisation.
 * count() hands its path to a coroutine that opens the database, selects the log rows of the
 * device's own nodes and compares each stamp with a frontier loaded once per organisation.
 * Failures of the file check, the queries or the decoding end the count, since a partial number
 * would understate the loss.
 */
#include "app/features/rescue/unconfirmed_change_counter.h"

#include "app/features/rescue/rescue_file_walk.h"
#include "crdt/clock/hlc.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "data/services/zavro_db/zavro_db.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace zavro {

namespace {

// Gives nothing for an absent column, a NULL or a value that is not text; the caller decides which
// of its columns may lack one.
std::optional<std::string> counterTextOf(const SqlRow &row, std::string_view column)
{
    const auto *value = row.find(column);
    if (!value || !std::holds_alternative<std::string>(*value))
        return std::nullopt;
    return std::get<std::string>(*value);
}

QCoro::Task<Result<std::int64_t>> countIn(std::string path)
{
    // The dialog shows that it counts before it shows the count, whatever the file holds.
    co_await nextEventLoopTurn();
    std::error_code code;
    const bool exists = std::filesystem::exists(path, code);
    // Checked before the result of exists(), so a path that cannot be examined is a failure and
    // not mistaken for a missing file, which counts as 0.
    if (code)
        co_return Failure::unknown("the database file cannot be checked");
    if (!exists)
        co_return std::int64_t{0};
    // No schema step and no write probe on this connection: the rescue must not write to a full
    // disk.
    ZavroDb db(path, ZavroDbOptions{.probeWrites = false});
    auto rows = co_await db.customSelect(
        "SELECT change_log.node_id AS node_id, change_log.org_id AS org_id, change_log.hlc AS hlc "
        "FROM change_log WHERE change_log.node_id IN (SELECT node_id FROM hlc_state)");
    if (!rows)
        co_return rows.failure();

    // One confirmed frontier per organisation: node id → stamp.
    std::map<std::string, VersionVector> frontiers;
    SyncPeerDao peers(db);
    std::int64_t unconfirmed = 0;
    for (const auto &row : rows.value()) {
        const auto node = counterTextOf(row, "node_id");
        const auto hlcText = counterTextOf(row, "hlc");
        if (!node || !hlcText)
            co_return Failure::decoding("a change log row without node or stamp");
        const auto stamp = Hlc::parse(*hlcText);
        if (!stamp)
            co_return stamp.failure();
        const auto org = counterTextOf(row, "org_id");
        if (!org || org->empty()) {
            // Without an organisation there is no frontier to compare with, so the change counts
            // as unconfirmed.
            ++unconfirmed;
            continue;
        }
        auto it = frontiers.find(*org);
        // The first row of an organisation loads its frontier; later rows reuse it from the map,
        // which saves a query per row.
        if (it == frontiers.end()) {
            auto vector = co_await peers.getVersionVector(
                std::string(UnconfirmedChangeCounter::confirmedPeerPrefix) + *org);
            if (!vector)
                co_return vector.failure();
            it = frontiers.emplace(*org, std::move(vector).value()).first;
        }
        const Hlc *confirmed = it->second.find(*node);
        // The frontier itself is confirmed, hence the strict comparison: with a frontier at stamp
        // 5, changes at 4 and 5 are confirmed and one at 6 counts. A node absent from the frontier
        // has nothing confirmed.
        if (!confirmed || *confirmed < stamp.value())
            ++unconfirmed;
    }
    co_return unconfirmed;
}

} // namespace

UnconfirmedChangeCounter::UnconfirmedChangeCounter(std::string databasePath)
    : m_databasePath(std::move(databasePath))
{}

QCoro::Task<Result<std::int64_t>> UnconfirmedChangeCounter::count() const
{
    return countIn(m_databasePath);
}

} // namespace zavro
