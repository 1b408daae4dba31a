/*
 * Serves the stored visibility decisions as streams and writes new ones through the DAO. Two
 * subscriptions feed the streams: the auth states supply the personal entity id and the table
 * supplies the set of visible ids. They meet in publishVisible, which takes the personal id out of
 * the last set and emits what is left, while the unfiltered set goes out as it came. The write
 * methods do not touch the subjects; a change reaches listeners only through what the DAO's
 * watches emit.
 */
#include "data/repositories/entity_hub/entity_visibility_repository_impl.h"

#include "core/stream/stream_combinators.h"
#include "data/services/zavro_db/dao/entity_visibility_dao.h"
#include "domain/features/account/server_auth_session.h"

#include <chrono>

namespace zavro {

namespace {

// The explicit cast bridges the tick of the stored instant and that of system_clock, which differs
// between standard libraries. The count since the epoch is carried over, and digits finer than the
// target tick are cut off.
EntityVisibilityRecord toRecord(const DbEntityVisibility &row)
{
    return {row.entityId, entityVisibilityStatusFromWord(row.status),
            std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    row.firstSeenAt.instant.time_since_epoch())),
            row.displayNameCache, row.firstSeenViaRecorderId};
}

} // namespace

// The auth stream is followed from construction, the table only from the first startWatching. A
// personal id that arrives before any set is therefore just held, and publishVisible returns
// without emitting.
EntityVisibilityRepositoryImpl::EntityVisibilityRepositoryImpl(
    EntityVisibilityDao &dao, Stream<std::optional<AuthState>> authStates,
    std::function<std::chrono::system_clock::time_point()> now)
    : m_dao(dao), m_now(std::move(now))
{
    // A sign-out (none) keeps the last personal entity in force: the rows of that account are
    // wiped on logout, and until then its personal entity must not surface as a team.
    m_auth = authStates.listen([this](const std::optional<AuthState> &state) {
        // A session that names no personal entity is treated like a sign-out: the id seen last
        // stays in force.
        if (!state || !state->session.personalEntityId)
            return;
        const auto &id = *state->session.personalEntityId;
        // A repeated state with the same id stops here, so the listeners of m_personal, watchAll
        // among them, get no needless emission.
        if (m_personal.value() == id)
            return;
        // The id must be stored before publishVisible runs, since that reads it back from
        // m_personal. With a last set of {a, p} and p arriving here, the filtered set becomes {a}.
        m_personal.add(id);
        publishVisible();
    });
}

EntityVisibilityRepositoryImpl::~EntityVisibilityRepositoryImpl()
{
    // Both callbacks capture `this` and add to the subjects, so the subscriptions end before the
    // subjects are closed.
    m_auth.cancel();
    m_rows.cancel();
    m_visible.close();
    m_visibleUnfiltered.close();
    m_personal.close();
}

void EntityVisibilityRepositoryImpl::startWatching()
{
    // Both watch methods come through here. One table subscription feeds both subjects, however
    // many callers there are.
    if (m_rows.isActive())
        return;
    // The visible set is built from the stored word "visible" itself: a row with an unknown word
    // reads as a visible record but is not in the set.
    m_rows = m_dao.watchVisible().listen([this](const std::vector<DbEntityVisibility> &rows) {
        std::set<std::string> all;
        for (const auto &row : rows)
            if (row.status == "visible")
                all.insert(row.entityId);
        // Copied before the next line moves `all` away. publishVisible works from m_lastVisible,
        // so it has to be set by then.
        m_lastVisible = all;
        m_visibleUnfiltered.add(std::move(all));
        publishVisible();
    });
}

// Called from both subscriptions, because either a new set or a new personal id can change the
// filtered view.
void EntityVisibilityRepositoryImpl::publishVisible()
{
    // No set yet is not the same as an empty set: before the table has answered nothing is
    // emitted, while an empty answer is published as an empty set.
    if (!m_lastVisible)
        return;
    // Works on a copy so that m_lastVisible keeps the personal id. With {a, p, q} stored, p as
    // personal entity gives {a, q}, and a later change to q gives {a, p} without asking the table
    // again.
    auto shown = *m_lastVisible;
    if (const auto &personal = m_personal.value())
        shown.erase(*personal);
    // hasValue is asked first because the subject starts without a value. A table change that
    // touches only the personal entity leaves the filtered set equal and ends here.
    if (m_visible.hasValue() && m_visible.value() == shown)
        return;
    m_visible.add(std::move(shown));
}

Stream<std::set<std::string>> EntityVisibilityRepositoryImpl::watchVisibleEntityIds()
{
    startWatching();
    return m_visible.stream();
}

Stream<std::set<std::string>> EntityVisibilityRepositoryImpl::watchVisibleEntityIdsUnfiltered()
{
    startWatching();
    return m_visibleUnfiltered.stream();
}

// Returns the ids that have no row, in the order given and with duplicates kept. The loop counts
// any returned row as a decision, whatever its status: ids {a, b, a} with a row for b give {a, a}.
QCoro::Task<Result<std::vector<std::string>>>
EntityVisibilityRepositoryImpl::filterUndecided(std::vector<std::string> entityIds)
{
    if (entityIds.empty())
        co_return std::vector<std::string>{};
    auto rows = co_await m_dao.findByIds(entityIds);
    if (!rows)
        co_return rows.failure();
    std::set<std::string> decided;
    for (const auto &row : rows.value())
        decided.insert(row.entityId);
    std::vector<std::string> undecided;
    for (auto &id : entityIds)
        if (!decided.contains(id))
            undecided.push_back(std::move(id));
    co_return undecided;
}

// The name comes first here but the id comes first in the DAO call. Both are strings, so the
// compiler would not notice a swap.
QCoro::Task<Result<void>>
EntityVisibilityRepositoryImpl::markVisibleFromDizuvorare(std::string displayName,
                                                          std::string entityId)
{
    const auto now =
        DbDateTime::utc(std::chrono::time_point_cast<std::chrono::microseconds>(m_now()));
    co_return co_await m_dao.markVisibleIfAbsent(std::move(entityId), std::move(displayName), now);
}

QCoro::Task<Result<void>>
EntityVisibilityRepositoryImpl::removeEntries(std::vector<std::string> entityIds)
{
    co_return co_await m_dao.deleteByIds(std::move(entityIds));
}

Stream<std::vector<EntityVisibilityRecord>> EntityVisibilityRepositoryImpl::watchAll()
{
    auto records = map(m_dao.watchAll(), [](const std::vector<DbEntityVisibility> &rows) {
        std::vector<EntityVisibilityRecord> records;
        records.reserve(rows.size());
        for (const auto &row : rows)
            records.push_back(toRecord(row));
        return records;
    });
    // m_personal is seeded with none, so the records flow even if nobody has signed in. Filtering
    // on the combined value also means that a new personal id re-emits the list without a table
    // change.
    return combineLatest(std::move(records), m_personal.stream(),
                         [](std::vector<EntityVisibilityRecord> records,
                            const std::optional<std::string> &personal) {
                             if (personal)
                                 std::erase_if(records, [&](const EntityVisibilityRecord &record) {
                                     return record.entityId == *personal;
                                 });
                             return records;
                         });
}

Stream<std::vector<KnownRecorder>> EntityVisibilityRepositoryImpl::watchKnownRecorders()
{
    return map(m_dao.watchAllRecorders(), [](const std::vector<DbKnownRecorder> &rows) {
        std::vector<KnownRecorder> recorders;
        recorders.reserve(rows.size());
        for (const auto &row : rows)
            recorders.push_back({row.recorderId, row.displayName});
        return recorders;
    });
}

// Decisions are written one by one in the order given, all with the same time. The first failure
// ends the loop and is returned: if the second of three fails, the first is already written and
// the third is not tried.
QCoro::Task<Result<void>>
EntityVisibilityRepositoryImpl::recordDecisions(std::vector<EntityDecision> decisions)
{
    if (decisions.empty())
        co_return Result<void>{};
    const auto at =
        DbDateTime::utc(std::chrono::time_point_cast<std::chrono::microseconds>(m_now()));
    for (auto &decision : decisions) {
        auto written = co_await m_dao.upsert(
            std::move(decision.entityId), entityVisibilityStatusWord(decision.status),
            std::move(decision.displayName), std::move(decision.recorderId), at);
        if (!written)
            co_return written;
    }
    co_return Result<void>{};
}

QCoro::Task<Result<void>> EntityVisibilityRepositoryImpl::setStatus(std::string entityId,
                                                                    EntityVisibilityStatus status)
{
    const auto at =
        DbDateTime::utc(std::chrono::time_point_cast<std::chrono::microseconds>(m_now()));
    co_return co_await m_dao.updateStatus(std::move(entityId), entityVisibilityStatusWord(status),
                                          at);
}

// The answer describes the state before this connect, so both reads come ahead of the write that
// records it. If either read fails, nothing is written.
QCoro::Task<Result<RecorderConnectResult>> EntityVisibilityRepositoryImpl::recordRecorderConnect(
    std::string recorderId, std::string displayName, std::vector<std::string> entityIds)
{
    const auto at =
        DbDateTime::utc(std::chrono::time_point_cast<std::chrono::microseconds>(m_now()));
    auto known = co_await m_dao.findRecorder(recorderId);
    if (!known)
        co_return known.failure();
    const bool isNew = !known.value().has_value();
    // Passed as a copy, because the write below still needs the full list of ids and not just the
    // undecided ones.
    auto undecided = co_await filterUndecided(entityIds);
    if (!undecided)
        co_return undecided.failure();
    auto written = co_await m_dao.recordRecorderConnect(
        std::move(displayName), std::move(entityIds), at, std::move(recorderId));
    if (!written)
        co_return written.failure();
    co_return RecorderConnectResult{isNew, std::move(undecided.value())};
}

// Clears the database only. The personal id held in m_personal stays, and the visible sets change
// when the table watch next emits.
QCoro::Task<Result<void>> EntityVisibilityRepositoryImpl::wipeLocalState()
{
    co_return co_await m_dao.wipeAll();
}

} // namespace zavro
