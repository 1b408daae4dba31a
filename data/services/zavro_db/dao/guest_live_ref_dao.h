#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

struct TableDescription;
class SecureStore;
class ZavroDb;

/// A live stream of an opposing box that the user borrowed for an own session. The guest key
/// lives in the secure store; the row record carries it once read, its text form never does.
struct DbGuestLiveRef
{
    std::string ownSessionId;
    std::string boxMdns;
    std::optional<std::string> boxNodeId;
    std::string boxSessionId;
    std::string guestKey;
    std::string wifiSsid;
    std::optional<std::string> shareToken;
    std::optional<std::string> title;
    DbDateTime createdAt;
    DbDateTime lastSeenAt;

    /// The row as stored: `guestKey` is the column's text (empty unless an old version wrote it).
    static Result<DbGuestLiveRef> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbGuestLiveRef> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbGuestLiveRef &) const = default;
};

struct GuestLiveRefTableCompanion
{
    ColumnSlot<std::int64_t> rowid;
    ColumnSlot<std::string> ownSessionId;
    ColumnSlot<std::string> boxMdns;
    ColumnSlot<std::optional<std::string>> boxNodeId;
    ColumnSlot<std::string> boxSessionId;
    ColumnSlot<std::string> guestKey;
    ColumnSlot<std::string> wifiSsid;
    ColumnSlot<std::optional<std::string>> shareToken;
    ColumnSlot<std::optional<std::string>> title;
    ColumnSlot<DbDateTime> createdAt;
    ColumnSlot<DbDateTime> lastSeenAt;

    Result<ColumnValues> toColumns() const;
};

const TableDescription &guestLiveRefDescription();

/// The borrowed live streams. Keys go to the secure store before the row is written, under a
/// name derived from the row's key; the column keeps the empty text. Main thread only.
class GuestLiveRefDao
{
public:
    GuestLiveRefDao(ZavroDb &db, SecureStore &secureStore) : m_db(db), m_secureStore(secureStore) {}

    /// The secure-store name of a row's guest key: "guest_live_key_v1:" and the three key values,
    /// each percent-encoded, joined by "/".
    static std::string secureKeyName(const std::string &ownSessionId, const std::string &boxMdns,
                                     const std::string &boxSessionId);

    /// Insert-or-update of all ten columns. A failed key write writes no row.
    QCoro::Task<Result<void>> upsert(DbGuestLiveRef ref);
    QCoro::Task<Result<std::vector<DbGuestLiveRef>>> getAll();
    QCoro::Task<Result<std::vector<DbGuestLiveRef>>> getForSession(std::string ownSessionId);
    /// getForSession as a live query: the rows with their keys now and after every change of the
    /// table; a failed key read arrives as a stream error.
    Stream<std::vector<DbGuestLiveRef>> watchForSession(std::string ownSessionId);
    QCoro::Task<Result<void>> remove(std::string boxMdns, std::string boxSessionId,
                                     std::string ownSessionId);
    /// Deletes the rows last seen before `before` (compared as instants) with their keys; the
    /// number deleted.
    QCoro::Task<Result<std::int64_t>> removeStale(DbDateTime before);
    /// Moves keys an older version kept in the column into the secure store and blanks the
    /// column, with secure delete on so the old text does not linger in free pages. Run at open.
    QCoro::Task<Result<std::int64_t>> migrateLegacyKeys();

private:
    QCoro::Task<Result<std::vector<DbGuestLiveRef>>> readWithKeys(std::string sql, SqlArgs args);

    ZavroDb &m_db;
    SecureStore &m_secureStore;
};

} // namespace zavro
