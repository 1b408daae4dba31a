#include "data/services/zavro_db/dao/guest_live_ref_dao.h"

#include "core/format/percent_encoding.h"
#include "core/platform/secure_store.h"
#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/latest_async_map.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/sharing_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const TypedTable &guestLiveRefDaoTable()
{
    static const TypedTable typed(guestLiveRefTable, "GuestLiveRefTableCompanion");
    return typed;
}

const std::string keyWhere =
    "\"own_session_id\" = ? AND \"box_mdns\" = ? AND \"box_session_id\" = ?";

SqlArgs keyArgs(const DbGuestLiveRef &ref)
{
    return {toSqlValue(ref.ownSessionId), toSqlValue(ref.boxMdns), toSqlValue(ref.boxSessionId)};
}

// The rows with their keys from the store.
QCoro::Task<Result<std::vector<DbGuestLiveRef>>> withKeys(std::vector<DbGuestLiveRef> refs,
                                                          SecureStore *store)
{
    for (auto &ref : refs) {
        // A key an older version left in the column is still read as it is.
        if (!ref.guestKey.empty())
            continue;
        auto key = co_await store->read(
            GuestLiveRefDao::secureKeyName(ref.ownSessionId, ref.boxMdns, ref.boxSessionId));
        if (!key)
            co_return key.failure();
        if (key->has_value())
            ref.guestKey = **key;
    }
    co_return refs;
}

} // namespace

const TableDescription &guestLiveRefDescription()
{
    return guestLiveRefDaoTable().description();
}

std::string DbGuestLiveRef::toString() const
{
    // The guest reference's own text form shows this mask; the row's matches it.
    constexpr std::string_view redacted = "<redacted>";
    return RecordText("DbGuestLiveRef")
        .field("ownSessionId", ownSessionId)
        .field("boxMdns", boxMdns)
        .field("boxNodeId", boxNodeId)
        .field("boxSessionId", boxSessionId)
        .field("guestKey", redacted)
        .field("wifiSsid", wifiSsid)
        .field("shareToken", redacted)
        .field("title", title)
        .field("createdAt", createdAt)
        .field("lastSeenAt", lastSeenAt)
        .text();
}

std::string GuestLiveRefDao::secureKeyName(const std::string &ownSessionId,
                                           const std::string &boxMdns,
                                           const std::string &boxSessionId)
{
    return "guest_live_key_v1:" + percentEncoded(ownSessionId) + "/" + percentEncoded(boxMdns) +
           "/" + percentEncoded(boxSessionId);
}

QCoro::Task<Result<void>> GuestLiveRefDao::upsert(DbGuestLiveRef ref)
{
    std::string name = secureKeyName(ref.ownSessionId, ref.boxMdns, ref.boxSessionId);
    std::string key = ref.guestKey;
    const auto stored = co_await m_secureStore.write(std::move(name), std::move(key));
    if (!stored)
        co_return stored.failure();
    GuestLiveRefTableCompanion record;
    record.ownSessionId = ref.ownSessionId;
    record.boxMdns = ref.boxMdns;
    record.boxNodeId = ref.boxNodeId;
    record.boxSessionId = ref.boxSessionId;
    record.guestKey = std::string();
    record.wifiSsid = ref.wifiSsid;
    record.shareToken = ref.shareToken;
    record.title = ref.title;
    record.createdAt = ref.createdAt;
    record.lastSeenAt = ref.lastSeenAt;
    // A local: a braced list in the awaited call itself trips GCC 12's coroutine lowering.
    const std::initializer_list<std::string_view> naturalKey{"own_session_id", "box_mdns",
                                                             "box_session_id"};
    co_return co_await guestLiveRefDaoTable().upsertOn(m_db, record.toColumns(), naturalKey);
}

QCoro::Task<Result<std::vector<DbGuestLiveRef>>> GuestLiveRefDao::readWithKeys(std::string sql,
                                                                               SqlArgs args)
{
    auto rows = co_await m_db.select<DbGuestLiveRef>(std::move(sql), std::move(args),
                                                     &DbGuestLiveRef::fromRow);
    if (!rows)
        co_return rows.failure();
    co_return co_await withKeys(std::move(rows).value(), &m_secureStore);
}

QCoro::Task<Result<std::vector<DbGuestLiveRef>>> GuestLiveRefDao::getAll()
{
    co_return co_await readWithKeys("SELECT * FROM \"guest_live_refs_v1\" ORDER BY rowid", {});
}

QCoro::Task<Result<std::vector<DbGuestLiveRef>>>
GuestLiveRefDao::getForSession(std::string ownSessionId)
{
    std::string sql = "SELECT * FROM \"guest_live_refs_v1\" WHERE \"own_session_id\" = ? "
                      "ORDER BY rowid";
    SqlArgs args{toSqlValue(ownSessionId)};
    co_return co_await readWithKeys(std::move(sql), std::move(args));
}

Stream<std::vector<DbGuestLiveRef>> GuestLiveRefDao::watchForSession(std::string ownSessionId)
{
    auto rows = m_db.watch<DbGuestLiveRef>("SELECT * FROM \"guest_live_refs_v1\" WHERE "
                                           "\"own_session_id\" = ? ORDER BY rowid",
                                           {toSqlValue(ownSessionId)}, {"guest_live_refs_v1"},
                                           &DbGuestLiveRef::fromRow);
    // The store is the process's one secure store, which outlives every listener.
    SecureStore *store = &m_secureStore;
    std::function<QCoro::Task<Result<std::vector<DbGuestLiveRef>>>(std::vector<DbGuestLiveRef>)>
        complete =
            [store](std::vector<DbGuestLiveRef> refs) { return withKeys(std::move(refs), store); };
    return latestAsyncMap(std::move(rows), std::move(complete));
}

QCoro::Task<Result<void>> GuestLiveRefDao::remove(std::string boxMdns, std::string boxSessionId,
                                                  std::string ownSessionId)
{
    SqlArgs args{toSqlValue(ownSessionId), toSqlValue(boxMdns), toSqlValue(boxSessionId)};
    const auto removed =
        co_await m_db.deleteWhere(guestLiveRefDaoTable().description(), keyWhere, std::move(args));
    if (!removed)
        co_return removed.failure();
    co_return co_await m_secureStore.remove(secureKeyName(ownSessionId, boxMdns, boxSessionId));
}

QCoro::Task<Result<std::int64_t>> GuestLiveRefDao::removeStale(DbDateTime before)
{
    // Stored texts may carry a local offset (older rows) or microseconds, so text order is not
    // time order: compare parsed instants.
    std::string sql = "SELECT * FROM \"guest_live_refs_v1\"";
    auto rows = co_await m_db.select<DbGuestLiveRef>(std::move(sql), {}, &DbGuestLiveRef::fromRow);
    if (!rows)
        co_return rows.failure();
    std::vector<DbGuestLiveRef> stale;
    for (const auto &ref : *rows) {
        if (ref.lastSeenAt.instant < before.instant)
            stale.push_back(ref);
    }
    if (stale.empty())
        co_return std::int64_t{0};
    std::function<QCoro::Task<Result<std::int64_t>>(DbTransaction &)> body =
        [stale](DbTransaction &tx) -> QCoro::Task<Result<std::int64_t>> {
        return [](std::vector<DbGuestLiveRef> refs,
                  DbTransaction &t) -> QCoro::Task<Result<std::int64_t>> {
            std::int64_t count = 0;
            for (const auto &ref : refs) {
                auto removed = co_await t.deleteWhere(guestLiveRefDaoTable().description(),
                                                      keyWhere, keyArgs(ref));
                if (!removed)
                    co_return removed.failure();
                count += *removed;
            }
            co_return count;
        }(stale, tx);
    };
    auto removed = co_await m_db.transaction<std::int64_t>(std::move(body));
    if (!removed)
        co_return removed.failure();
    for (const auto &ref : stale) {
        const auto gone = co_await m_secureStore.remove(
            secureKeyName(ref.ownSessionId, ref.boxMdns, ref.boxSessionId));
        if (!gone)
            co_return gone.failure();
    }
    co_return *removed;
}

QCoro::Task<Result<std::int64_t>> GuestLiveRefDao::migrateLegacyKeys()
{
    std::string sql = "SELECT * FROM \"guest_live_refs_v1\" WHERE \"guest_key\" <> ''";
    auto rows = co_await m_db.select<DbGuestLiveRef>(std::move(sql), {}, &DbGuestLiveRef::fromRow);
    if (!rows)
        co_return rows.failure();
    if (rows->empty())
        co_return std::int64_t{0};
    const auto secureDelete = co_await m_db.customStatement("PRAGMA secure_delete = ON");
    if (!secureDelete)
        co_return secureDelete.failure();
    std::int64_t moved = 0;
    for (const auto &ref : *rows) {
        // The store first: a failure there leaves the key readable in the column.
        const auto stored = co_await m_secureStore.write(
            secureKeyName(ref.ownSessionId, ref.boxMdns, ref.boxSessionId), ref.guestKey);
        if (!stored)
            co_return stored.failure();
        GuestLiveRefTableCompanion blank;
        blank.guestKey = std::string();
        auto columns = blank.toColumns();
        if (!columns)
            co_return columns.failure();
        const auto updated =
            co_await m_db.update(guestLiveRefDaoTable().description(), std::move(columns).value(),
                                 keyWhere, keyArgs(ref));
        if (!updated)
            co_return updated.failure();
        moved += *updated;
    }
    co_return moved;
}

namespace {

const auto dbGuestLiveRefFields = [](auto &r, auto &v) {
    v.field("ownSessionId", r.ownSessionId)
        .field("boxMdns", r.boxMdns)
        .field("boxNodeId", r.boxNodeId)
        .field("boxSessionId", r.boxSessionId)
        .secret("guestKey", r.guestKey)
        .field("wifiSsid", r.wifiSsid)
        .secret("shareToken", r.shareToken)
        .field("title", r.title)
        .field("createdAt", r.createdAt)
        .field("lastSeenAt", r.lastSeenAt);
};

} // namespace

Result<DbGuestLiveRef> DbGuestLiveRef::fromRow(const SqlRow &row)
{
    return readRecordRow<DbGuestLiveRef>(row, dbGuestLiveRefFields);
}

ZAVRO_RECORD_JSON_FORMS(DbGuestLiveRef, dbGuestLiveRefFields)

Result<ColumnValues> GuestLiveRefTableCompanion::toColumns() const
{
    return guestLiveRefDaoTable().columnsOf(*this, dbGuestLiveRefFields);
}

} // namespace zavro
