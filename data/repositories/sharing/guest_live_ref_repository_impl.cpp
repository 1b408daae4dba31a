/*
 * Joins guest live rows from the DAO with their share tokens from the secure store. Reads fetch
 * the rows first and then pass them through `withShares`, which looks up each token by the name
 * `shareKeyName` builds from the row's three key values. Saving writes the token before the row,
 * and removing deletes the row before the token, so a step that fails early does not leave a row
 * stripped of its token. The methods copy the shared pointers into locals, so work that is
 * suspended does not depend on the repository staying alive.
 */
#include "data/repositories/sharing/guest_live_ref_repository_impl.h"

#include "core/format/percent_encoding.h"
#include "core/platform/secure_store.h"
#include "data/services/zavro_db/dao/guest_live_ref_dao.h"
#include "data/services/zavro_db/latest_async_map.h"

namespace zavro {

namespace {

using std::chrono::microseconds;
using std::chrono::system_clock;

// Rows keep microseconds, so finer digits of a system clock time are cut off: 1.2345678 s is
// stored as 1.234567 s. A time read back may therefore differ slightly from the one saved.
DbDateTime toDb(system_clock::time_point time)
{
    return DbDateTime::utc(std::chrono::time_point_cast<microseconds>(time));
}

system_clock::time_point fromDb(const DbDateTime &time)
{
    return std::chrono::time_point_cast<system_clock::duration>(time.instant);
}

// The share comes in separately because the row's own column is normally empty; the caller decides
// whether it is taken from the column or from the store.
GuestLiveRef toDomain(const DbGuestLiveRef &row, std::optional<std::string> share)
{
    GuestLiveRef ref;
    ref.ownSessionId = row.ownSessionId;
    ref.boxHost = row.boxMdns;
    ref.boxSessionId = row.boxSessionId;
    ref.guestKey = row.guestKey;
    ref.boxNodeId = row.boxNodeId;
    ref.ssid = row.wifiSsid;
    ref.share = std::move(share);
    ref.title = row.title;
    ref.createdAt = fromDb(row.createdAt);
    ref.lastSeenAt = fromDb(row.lastSeenAt);
    return ref;
}

DbGuestLiveRef toRow(const GuestLiveRef &ref)
{
    // Designated initializers must follow the order in which the struct declares its fields, so a
    // new field has to be put in its matching place.
    return {.ownSessionId = ref.ownSessionId,
            .boxMdns = ref.boxHost,
            .boxNodeId = ref.boxNodeId,
            .boxSessionId = ref.boxSessionId,
            .guestKey = ref.guestKey,
            .wifiSsid = ref.ssid,
            // The token goes to the secure store; the column stays empty.
            .shareToken = std::nullopt,
            .title = ref.title,
            .createdAt = toDb(ref.createdAt),
            .lastSeenAt = toDb(ref.lastSeenAt)};
}

/// The rows with their share tokens: from the column when an older version wrote one there (then
/// moved into the store and blanked), else from the store.
QCoro::Task<Result<std::vector<GuestLiveRef>>> withShares(std::vector<DbGuestLiveRef> rows,
                                                          std::shared_ptr<SecureStore> store,
                                                          std::shared_ptr<GuestLiveRefDao> dao)
{
    std::vector<GuestLiveRef> refs;
    refs.reserve(rows.size());
    for (auto &row : rows) {
        const auto name = GuestLiveRefRepositoryImpl::shareKeyName(row.ownSessionId, row.boxMdns,
                                                                   row.boxSessionId);
        // An empty string in the column counts as no token, and the row then takes the store path
        // below.
        if (row.shareToken && !row.shareToken->empty()) {
            const std::string token = *row.shareToken;
            auto storing = store->write(name, token);
            const auto stored = co_await std::move(storing);
            // The column is blanked only after the store has accepted the token, otherwise the
            // only copy would be lost. If either write fails, the column still holds the token,
            // the caller gets it all the same, and the next read tries the move again.
            if (stored) {
                // A copy is blanked because `row` is still needed for the result below.
                auto blank = row;
                blank.shareToken = std::nullopt;
                auto rewriting = dao->upsert(std::move(blank));
                (void)co_await std::move(rewriting);
            }
            refs.push_back(toDomain(row, token));
            continue;
        }
        auto reading = store->read(name);
        const auto share = co_await std::move(reading);
        // One token that cannot be read fails the whole list, so a caller never takes an
        // unreadable share for an absent one.
        if (!share)
            co_return share.failure();
        refs.push_back(toDomain(row, share.value()));
    }
    co_return refs;
}

} // namespace

GuestLiveRefRepositoryImpl::GuestLiveRefRepositoryImpl(std::shared_ptr<GuestLiveRefDao> dao,
                                                       std::shared_ptr<SecureStore> secureStore)
    : m_dao(std::move(dao)), m_secureStore(std::move(secureStore))
{}

std::string GuestLiveRefRepositoryImpl::shareKeyName(const std::string &ownSessionId,
                                                     const std::string &boxHost,
                                                     const std::string &boxSessionId)
{
    // For "s1", "box" and "b7" the name is "guest_live_share_v1:s1/box/b7". Tokens are found again
    // only by this exact text, so changing the prefix, the order or the encoding would cut
    // existing rows off from their stored tokens.
    return "guest_live_share_v1:" + percentEncoded(ownSessionId) + "/" + percentEncoded(boxHost) +
           "/" + percentEncoded(boxSessionId);
}

QCoro::Task<Result<std::vector<GuestLiveRef>>> GuestLiveRefRepositoryImpl::getAll()
{
    const auto dao = m_dao;
    const auto store = m_secureStore;
    auto reading = dao->getAll();
    auto rows = co_await std::move(reading);
    if (!rows)
        co_return rows.failure();
    auto completing = withShares(std::move(rows).value(), store, dao);
    co_return co_await std::move(completing);
}

QCoro::Task<Result<std::vector<GuestLiveRef>>>
GuestLiveRefRepositoryImpl::getForSession(std::string ownSessionId)
{
    const auto dao = m_dao;
    const auto store = m_secureStore;
    auto reading = dao->getForSession(std::move(ownSessionId));
    auto rows = co_await std::move(reading);
    if (!rows)
        co_return rows.failure();
    auto completing = withShares(std::move(rows).value(), store, dao);
    co_return co_await std::move(completing);
}

Stream<std::vector<GuestLiveRef>>
GuestLiveRefRepositoryImpl::watchForSession(std::string ownSessionId)
{
    const auto dao = m_dao;
    const auto store = m_secureStore;
    // The callback owns both pointers, so it still works for row lists that arrive after the
    // repository is gone. Each list gets its tokens, and any move out of the column, just as in
    // `getForSession`.
    std::function<QCoro::Task<Result<std::vector<GuestLiveRef>>>(std::vector<DbGuestLiveRef>)>
        complete = [store, dao](std::vector<DbGuestLiveRef> rows) {
            return withShares(std::move(rows), store, dao);
        };
    return latestAsyncMap(dao->watchForSession(std::move(ownSessionId)), std::move(complete));
}

QCoro::Task<Result<void>> GuestLiveRefRepositoryImpl::save(GuestLiveRef ref)
{
    const auto dao = m_dao;
    const auto store = m_secureStore;
    const auto name = shareKeyName(ref.ownSessionId, ref.boxHost, ref.boxSessionId);
    // The token first: a failed write leaves no row that lacks it.
    if (ref.share && !ref.share->empty()) {
        auto storing = store->write(name, *ref.share);
        const auto stored = co_await std::move(storing);
        if (!stored)
            co_return stored.failure();
    } else {
        // Saving a ref with no share, or an empty one, deletes the token stored earlier under this
        // name; otherwise the next read would attach the old token to the new row.
        auto removing = store->remove(name);
        const auto removed = co_await std::move(removing);
        if (!removed)
            co_return removed.failure();
    }
    auto writing = dao->upsert(toRow(ref));
    co_return co_await std::move(writing);
}

QCoro::Task<Result<void>> GuestLiveRefRepositoryImpl::remove(std::string boxHost,
                                                             std::string boxSessionId,
                                                             std::string ownSessionId)
{
    const auto dao = m_dao;
    const auto store = m_secureStore;
    // The name must be built before the values are moved into the DAO call. The argument order
    // differs between the two calls, and since all three are strings the compiler would not notice
    // a swap.
    const auto name = shareKeyName(ownSessionId, boxHost, boxSessionId);
    auto removing =
        dao->remove(std::move(boxHost), std::move(boxSessionId), std::move(ownSessionId));
    const auto removed = co_await std::move(removing);
    if (!removed)
        co_return removed.failure();
    auto forgetting = store->remove(name);
    co_return co_await std::move(forgetting);
}

QCoro::Task<Result<std::int64_t>>
GuestLiveRefRepositoryImpl::removeStale(std::chrono::system_clock::time_point now)
{
    const auto dao = m_dao;
    const auto store = m_secureStore;
    const auto logger = m_logger;
    // The cutoff is rounded to microseconds like the stored times, so both sides of the comparison
    // below have the same precision.
    const auto before = toDb(now - staleAfter);
    // The stale rows' names first: the DAO deletes rows and keys, the share tokens are ours.
    auto reading = dao->getAll();
    const auto rows = co_await std::move(reading);
    if (!rows)
        co_return rows.failure();
    std::vector<std::string> names;
    // The comparison is strict: a row last seen exactly at the cutoff is not listed, so its token
    // is kept.
    for (const auto &row : rows.value())
        if (row.lastSeenAt.instant < before.instant)
            names.push_back(shareKeyName(row.ownSessionId, row.boxMdns, row.boxSessionId));
    auto pruning = dao->removeStale(before);
    const auto removed = co_await std::move(pruning);
    if (!removed)
        co_return removed.failure();
    // Tokens go only after the DAO has deleted the rows; a failed prune returns above with the
    // tokens untouched.
    for (const auto &name : names) {
        auto forgetting = store->remove(name);
        const auto gone = co_await std::move(forgetting);
        if (!gone)
            co_return gone.failure();
    }
    if (removed.value() > 0)
        logger.info("dropped " + std::to_string(removed.value()) + " stale guest live ref(s)");
    co_return removed.value();
}

} // namespace zavro
