/*
 * Reads and writes the account-related local state: single values in the user_settings table, the
 * visibility of entities, and the wipe of user-scoped data. The public methods are thin coroutines
 * over a few shared setting helpers, while work that must see and change rows as one unit runs in
 * helpers that take a transaction. An absent setting is a successful empty result, and failures
 * are reserved for the database or for data that cannot be used. The wipe is the one path that
 * also touches media files and the secure store, and its steps depend on their order.
 */
#include "data/services/zavro_db/account_local_state_store.h"

#include "core/json/bounded_json.h"
#include "core/platform/secure_store.h"
#include "core/stream/stream_combinators.h"
#include "data/services/zavro_db/dao/entity_visibility_dao.h"
#include "data/services/zavro_db/dao/guest_live_ref_dao.h"
#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/legacy_secret_migration.h"
#include "data/services/zavro_db/user_setting_record.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>

namespace zavro {

namespace {

const std::string accountLocalStateStoreSettingSql = "SELECT * FROM user_settings WHERE key = ?";
const TableSet settingTables{"user_settings"};

// The families of user_settings whose rows the wipe deletes, each with its secret.
constexpr std::array wipedSettingFamilies = {recorderTokenKeyPrefix, shareSigningKeyKeyPrefix};

// substr, not LIKE: "_" is a LIKE wildcard and LIKE ignores case, so "recorder_token_%" would
// also take "recorderXtoken_..." and "RECORDER_TOKEN_...".
const std::string familyWhere = "substr(key, 1, ?) = ?";

// Fills the two placeholders of familyWhere in order, length then text: "recorder_token_" gives 15
// and the text itself. substr counts characters but size() counts bytes, so a prefix has to be
// plain ASCII for the two to agree.
SqlArgs familyArgs(std::string_view prefix)
{
    return {static_cast<std::int64_t>(prefix.size()), std::string(prefix)};
}

std::function<Result<DbUserSetting>(const SqlRow &)> settingReader()
{
    return [](const SqlRow &row) { return DbUserSetting::fromRow(row); };
}

std::optional<ParkedAccount> decodeLogged(const std::optional<std::string> &stored,
                                          const ZavroLogger &log)
{
    // No marker and an unreadable marker both come out as no parked account; only the second is
    // logged.
    if (!stored)
        return std::nullopt;
    auto account = decodeParkedAccount(*stored);
    if (!account) {
        // The row stays as it is: the next write or clear replaces it.
        log.warning("unreadable parked-account marker ignored", ErrorInfo(account.failure()));
        return std::nullopt;
    }
    return std::move(account).value();
}

// A text that is not a decimal integer counts as 0.
std::int64_t epochOf(const std::optional<std::string> &stored)
{
    if (!stored)
        return 0;
    std::int64_t value = 0;
    const char *begin = stored->data();
    const char *end = begin + stored->size();
    const auto [last, error] = std::from_chars(begin, end, value);
    // The whole text must be used up: "42" gives 42, while "42x", " 42", an empty text and a
    // number beyond 64 bits give 0. A minus sign is accepted.
    if (error != std::errc() || last != end)
        return 0;
    return value;
}

std::optional<std::string> settingValueOf(const std::vector<SqlRow> &rows)
{
    if (rows.empty())
        return std::nullopt;
    const SqlValue *value = rows.front().find("value");
    // A missing column, a NULL and a value of another type read as if the setting were absent.
    if (!value || !std::holds_alternative<std::string>(*value))
        return std::nullopt;
    return std::get<std::string>(*value);
}

Result<ColumnValues> settingColumns(std::string key, std::string value)
{
    UserSettingTableCompanion record;
    record.key = std::move(key);
    record.value = std::move(value);
    return record.toColumns();
}

// Reads and writes inside one transaction, so two increments cannot start from the same number. A
// stored "41" becomes 42; a missing or unreadable value counts as 0 and becomes 1.
QCoro::Task<Result<std::int64_t>> raiseEpoch(DbTransaction &tx)
{
    const SqlArgs key{std::string(AccountLocalStateStore::playbackAccountEpochKey)};
    auto rows = co_await tx.customSelect(accountLocalStateStoreSettingSql, key);
    if (!rows)
        co_return rows.failure();
    const std::int64_t current = epochOf(settingValueOf(rows.value()));
    // Adding 1 to the largest value would be signed overflow, which is undefined, so the limit is
    // refused before the addition.
    if (current == std::numeric_limits<std::int64_t>::max())
        co_return Failure::validation({}, "The playback account epoch cannot grow any further");
    const std::int64_t next = current + 1;
    auto columns = settingColumns(std::string(AccountLocalStateStore::playbackAccountEpochKey),
                                  std::to_string(next));
    if (!columns)
        co_return columns.failure();
    // Naming the key column as the conflict target makes the write replace an existing epoch row
    // instead of colliding with it.
    const std::vector<std::string_view> conflict{"key"};
    auto written =
        co_await tx.upsert(userSettingTableDescription(), std::move(columns).value(), conflict);
    if (!written)
        co_return written.failure();
    co_return next;
}

// Marks entities visible only where nothing has been decided yet. The ids are taken by value
// because the coroutine still needs them after it suspends.
QCoro::Task<Result<void>> revealIn(DbTransaction &tx, std::vector<std::string> ids, DbDateTime now)
{
    for (const auto &id : ids) {
        const SqlArgs args{id};
        auto decided = co_await tx.customSelect(
            "SELECT 1 FROM entity_visibility_v1 WHERE entity_id = ?", args);
        if (!decided)
            co_return decided.failure();
        // The query asks only whether a row exists, so any earlier decision stands, whatever it
        // says.
        if (!decided->empty())
            continue;
        auto document =
            co_await tx.customSelect("SELECT title, is_deleted FROM documents WHERE id = ?", args);
        if (!document)
            co_return document.failure();
        // An id without a document is passed over and does not fail the others.
        if (document->empty())
            continue;
        const SqlRow &row = document->front();
        auto deleted = readColumn<bool>(row, "is_deleted", readSqlBool);
        auto title = readOptionalColumn<std::string>(row, "title", readSqlText);
        if (!deleted)
            co_return deleted.failure();
        if (!title)
            co_return title.failure();
        if (*deleted)
            continue;
        // A document whose title is NULL is marked with an empty title.
        auto marked = co_await EntityVisibilityDao::markVisibleIfAbsent(
            tx, id, title->value_or(std::string()), now);
        if (!marked)
            co_return marked.failure();
    }
    co_return Result<void>();
}

// Deletes the user-scoped rows and returns the secure-store names of the secrets they held.
// The names are read in the same transaction, so they are exactly those of the deleted rows.
QCoro::Task<Result<std::vector<std::string>>> deleteUserScopedRows(DbTransaction &tx)
{
    std::vector<std::string> secrets;
    auto guests = co_await tx.customSelect(
        "SELECT own_session_id, box_mdns, box_session_id FROM guest_live_refs_v1");
    if (!guests)
        co_return guests.failure();
    for (const auto &row : guests.value()) {
        auto own = readColumn<std::string>(row, "own_session_id", readSqlText);
        auto box = readColumn<std::string>(row, "box_mdns", readSqlText);
        auto session = readColumn<std::string>(row, "box_session_id", readSqlText);
        // Stops before the first delete. Without all three parts the name of the secret cannot be
        // built, and deleting the row would leave that secret behind with nothing pointing to it.
        if (!own || !box || !session)
            co_return Failure::decoding("An unreadable guest live reference blocks the wipe");
        secrets.push_back(GuestLiveRefDao::secureKeyName(*own, *box, *session));
    }
    for (const auto prefix : wipedSettingFamilies) {
        auto keys = co_await tx.customSelect("SELECT key FROM user_settings WHERE " + familyWhere,
                                             familyArgs(prefix));
        if (!keys)
            co_return keys.failure();
        for (const auto &row : keys.value()) {
            auto key = readColumn<std::string>(row, "key", readSqlText);
            if (!key)
                co_return key.failure();
            // For these families the setting key is itself the name of the secret in the secure
            // store.
            secrets.push_back(*key);
        }
    }

    for (const auto table : AccountLocalStateStore::userScopedTables) {
        // A table name cannot be bound as an SQL parameter, so it is put into the text as a quoted
        // identifier.
        auto deleted = co_await tx.customStatement("DELETE FROM " + quoteSqlIdentifier(table));
        if (!deleted)
            co_return deleted.failure();
    }
    // Must come after the loop that reads the keys, since the same condition finds nothing once
    // the rows are deleted.
    for (const auto prefix : wipedSettingFamilies) {
        auto deleted = co_await tx.customStatement("DELETE FROM user_settings WHERE " + familyWhere,
                                                   familyArgs(prefix));
        if (!deleted)
            co_return deleted.failure();
    }
    co_return secrets;
}

} // namespace

std::string encodeParkedAccount(const ParkedAccount &account)
{
    // The ordered variant keeps the fields in the order they are added here, so equal accounts
    // give the same text.
    nlohmann::ordered_json json;
    json["user_id"] = account.userId;
    json["account_label"] = account.accountLabel;
    json["unsynced_changes"] = account.unsyncedChanges;
    return BoundedJson::dump(json);
}

// Only user_id is required. A missing or null account_label or unsynced_changes leaves the default
// of ParkedAccount, and unknown fields are ignored.
Result<ParkedAccount> decodeParkedAccount(std::string_view text)
{
    const auto read = BoundedJson::parse(text);
    if (!read)
        return Failure::decoding("The parked-account marker is not JSON: " +
                                 read.failure().message().value_or(""));
    const auto &json = read.value();
    if (!json.is_object())
        return Failure::decoding("The parked-account marker is not a JSON object");
    ParkedAccount account;
    const auto userId = json.find("user_id");
    // The type is tested before get, which throws on a value of another type; here a bad marker
    // becomes a decoding failure instead.
    if (userId == json.end() || !userId->is_string())
        return Failure::decoding("The parked-account marker has no user_id text");
    account.userId = userId->get<std::string>();
    if (const auto label = json.find("account_label"); label != json.end() && !label->is_null()) {
        if (!label->is_string())
            return Failure::decoding("The parked-account marker's account_label is not text");
        account.accountLabel = label->get<std::string>();
    }
    if (const auto changes = json.find("unsynced_changes");
        changes != json.end() && !changes->is_null()) {
        // 3.0 is not an integer here, and neither is a count beyond the 64-bit range.
        if (!changes->is_number_integer() ||
            (changes->is_number_unsigned() &&
             changes->get<std::uint64_t>() >
                 static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
            return Failure::decoding("The parked-account marker's unsynced_changes is not an "
                                     "integer");
        account.unsyncedChanges = changes->get<std::int64_t>();
    }
    return account;
}

// The store keeps plain references, so the database, the media deleter and the secure store must
// all outlive it.
AccountLocalStateStore::AccountLocalStateStore(ZavroDb &db, SegmentMediaDeleter &media,
                                               SecureStore &secureStore)
    : m_db(db), m_media(media), m_secureStore(secureStore)
{}

QCoro::Task<Result<std::optional<std::string>>> AccountLocalStateStore::readSetting(std::string key)
{
    const SqlArgs args{std::move(key)};
    auto rows = co_await m_db.customSelect(accountLocalStateStoreSettingSql, args);
    if (!rows)
        co_return rows.failure();
    co_return settingValueOf(rows.value());
}

QCoro::Task<Result<void>> AccountLocalStateStore::writeSetting(std::string key, std::string value)
{
    auto columns = settingColumns(std::move(key), std::move(value));
    if (!columns)
        co_return columns.failure();
    // An existing row with this key is overwritten, so callers need not know whether the setting
    // was there before.
    const std::vector<std::string_view> conflict{"key"};
    co_return co_await m_db.upsert(userSettingTableDescription(), std::move(columns).value(),
                                   conflict);
}

QCoro::Task<Result<void>> AccountLocalStateStore::deleteSetting(std::string key)
{
    const SqlArgs args{std::move(key)};
    auto deleted = co_await m_db.deleteWhere(userSettingTableDescription(), "key = ?", args);
    // What deleteWhere returns on success is not passed on, so a caller cannot learn from the
    // result whether a row existed.
    if (!deleted)
        co_return deleted.failure();
    co_return Result<void>();
}

std::optional<ParkedAccount>
AccountLocalStateStore::parkedAccountOf(const std::optional<std::string> &stored) const
{
    return decodeLogged(stored, m_log);
}

QCoro::Task<Result<std::optional<ParkedAccount>>> AccountLocalStateStore::readParkedAccount()
{
    auto stored = co_await readSetting(std::string(parkedAccountKey));
    if (!stored)
        co_return stored.failure();
    // An unreadable marker is therefore a successful empty result; a failure means the setting
    // could not be read.
    co_return parkedAccountOf(stored.value());
}

QCoro::Task<Result<void>> AccountLocalStateStore::writeParkedAccount(ParkedAccount account)
{
    co_return co_await writeSetting(std::string(parkedAccountKey), encodeParkedAccount(account));
}

QCoro::Task<Result<void>> AccountLocalStateStore::clearParkedAccount()
{
    co_return co_await deleteSetting(std::string(parkedAccountKey));
}

Stream<std::optional<ParkedAccount>> AccountLocalStateStore::watchParkedAccount()
{
    // The query is tied to the whole user_settings table, so a write to some other key can deliver
    // the same marker again. The distinct step at the end holds such repeats back.
    auto rows =
        m_db.watch<DbUserSetting>(accountLocalStateStoreSettingSql, {std::string(parkedAccountKey)},
                                  settingTables, settingReader());
    // The stream may outlive a caller's use of the store, so it keeps a copy of the logger.
    auto decoded = map(std::move(rows), [log = m_log](const std::vector<DbUserSetting> &settings) {
        if (settings.empty())
            return std::optional<ParkedAccount>{};
        return decodeLogged(settings.front().value, log);
    });
    return distinct(std::move(decoded));
}

QCoro::Task<Result<std::optional<std::string>>> AccountLocalStateStore::readOwnerUserId()
{
    co_return co_await readSetting(std::string(ownerUserIdKey));
}

QCoro::Task<Result<void>> AccountLocalStateStore::writeOwnerUserId(std::string userId)
{
    co_return co_await writeSetting(std::string(ownerUserIdKey), std::move(userId));
}

QCoro::Task<Result<void>> AccountLocalStateStore::clearOwnerUserId()
{
    co_return co_await deleteSetting(std::string(ownerUserIdKey));
}

QCoro::Task<Result<std::int64_t>> AccountLocalStateStore::readPlaybackAccountEpoch()
{
    auto stored = co_await readSetting(std::string(playbackAccountEpochKey));
    if (!stored)
        co_return stored.failure();
    // An account that has never raised its epoch reads as 0.
    co_return epochOf(stored.value());
}

QCoro::Task<Result<std::int64_t>> AccountLocalStateStore::incrementPlaybackAccountEpoch()
{
    std::function<QCoro::Task<Result<std::int64_t>>(DbTransaction &)> body = [](DbTransaction &tx) {
        return raiseEpoch(tx);
    };
    // Gives back the raised number, so a caller needs no separate read that might already see a
    // later increment.
    co_return co_await m_db.transaction<std::int64_t>(std::move(body));
}

QCoro::Task<Result<bool>> AccountLocalStateStore::hasCloudAccountResidue()
{
    // One row is enough to answer the question. Documents marked as deleted count too, since
    // is_deleted is not looked at.
    auto rows =
        co_await m_db.customSelect("SELECT 1 FROM documents WHERE org_id IS NOT NULL LIMIT 1");
    if (!rows)
        co_return rows.failure();
    co_return !rows->empty();
}

QCoro::Task<Result<void>>
AccountLocalStateStore::revealAuthenticatedEntities(std::vector<std::string> entityIds)
{
    std::erase_if(entityIds, [](const std::string &id) { return id.empty(); });
    // With no usable id left, success is returned without opening a transaction.
    if (entityIds.empty())
        co_return Result<void>();
    // Taken once, so all entities revealed by this call carry the same time.
    const DbDateTime now = dbUtcNow();
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [ids = std::move(entityIds), now](DbTransaction &tx) { return revealIn(tx, ids, now); };
    // The callable owns the ids and passes a copy to each run of revealIn.
    co_return co_await m_db.transaction<void>(std::move(body));
}

QCoro::Task<Result<void>> AccountLocalStateStore::wipeUserScopedData()
{
    // Media goes first: if it fails, no row has been deleted and no secret removed yet.
    const auto mediaGone = co_await m_media.deleteAllMedia();
    if (!mediaGone)
        co_return mediaGone.failure();
    std::function<QCoro::Task<Result<std::vector<std::string>>>(DbTransaction &)> body =
        [](DbTransaction &tx) { return deleteUserScopedRows(tx); };
    // The secure store takes no part in the transaction, so it is touched only after this has
    // succeeded. Removing secrets earlier could leave rows whose secrets are gone if the deletes
    // then failed.
    auto secrets = co_await m_db.transaction<std::vector<std::string>>(std::move(body));
    if (!secrets)
        co_return secrets.failure();

    // The raw deletes notify no live query, so every emptied table is announced here.
    TableSet emptied(userScopedTables.begin(), userScopedTables.end());
    emptied.insert("user_settings");
    m_db.markTablesUpdated(emptied);

    // The rows are gone; every secret is tried, so one refusal does not keep the others.
    std::optional<Failure> firstFailure;
    for (auto &name : secrets.value()) {
        const auto removed = co_await m_secureStore.remove(std::move(name));
        if (!removed && !firstFailure)
            firstFailure = removed.failure();
    }
    // A failure returned here concerns secrets alone; media and rows are already deleted at this
    // point.
    if (firstFailure)
        co_return *firstFailure;
    co_return Result<void>();
}

} // namespace zavro

// Hashes the three fields that the marker stores, so accounts that agree in all of them get the
// same hash.
std::size_t
std::hash<zavro::ParkedAccount>::operator()(const zavro::ParkedAccount &account) const noexcept
{
    std::size_t seed = std::hash<std::string>{}(account.userId);
    // The shifts mix in the seed so far, which makes the order count: swapping the user id and the
    // label normally gives another hash.
    const auto combine = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    combine(std::hash<std::string>{}(account.accountLabel));
    combine(std::hash<std::int64_t>{}(account.unsyncedChanges));
    return seed;
}
