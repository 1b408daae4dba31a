#include "data/repositories/box/recorder_admin_token_store.h"

#include "core/platform/secure_store.h"
#include "data/services/zavro_db/legacy_secret_migration.h"
#include "data/services/zavro_db/user_setting_record.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/box/recorder_id.h"

#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const std::string settingSql = "SELECT value FROM user_settings WHERE key = ?";
// substr, not LIKE: "_" is a LIKE wildcard and LIKE ignores case.
const std::string legacyKeysSql = "SELECT key FROM user_settings WHERE substr(key, 1, ?) = ?";
constexpr const char *indexKey = "recorder_tokens_v1";

std::set<std::string> indexedIds(const std::optional<std::string> &text)
{
    std::set<std::string> ids;
    if (!text)
        return ids;
    auto parsed = BoundedJson::parse(*text);
    if (!parsed || !parsed.value().is_array())
        return ids;
    for (const auto &id : parsed.value())
        if (id.is_string() && isValidRecorderId(id.get_ref<const std::string &>()))
            ids.insert(id.get<std::string>());
    return ids;
}

Result<std::string> entryName(const std::string &recorderId)
{
    if (!isValidRecorderId(recorderId))
        return Failure::validation({}, "not a recorder id");
    return std::string{recorderTokenKeyPrefix} + recorderId;
}

} // namespace

RecorderAdminTokenStore::RecorderAdminTokenStore(ZavroDb &db, SecureStore &secureStore)
    : m_db(db), m_secureStore(secureStore)
{}

QCoro::Task<Result<void>> RecorderAdminTokenStore::load()
{
    auto index = co_await m_secureStore.read(indexKey);
    if (!index)
        co_return index.failure();
    auto candidates = indexedIds(index.value());
    const SqlArgs prefix{static_cast<std::int64_t>(recorderTokenKeyPrefix.size()),
                         std::string(recorderTokenKeyPrefix)};
    auto rows = co_await m_db.customSelect(legacyKeysSql, prefix);
    if (!rows)
        co_return rows.failure();
    for (const auto &row : rows.value()) {
        const SqlValue *key = row.find("key");
        if (!key || !std::holds_alternative<std::string>(*key))
            continue;
        auto id = std::get<std::string>(*key).substr(recorderTokenKeyPrefix.size());
        if (isValidRecorderId(id))
            candidates.insert(std::move(id));
    }
    std::set<std::string> known;
    for (const auto &id : candidates) {
        auto token = co_await getToken(id);
        if (!token)
            co_return token.failure();
        if (token.value())
            known.insert(id);
    }
    m_known = known;
    if (known != indexedIds(index.value()))
        co_return co_await writeIndex(std::move(known));
    co_return Result<void>();
}

QCoro::Task<Result<void>> RecorderAdminTokenStore::writeIndex(std::set<std::string> known)
{
    auto ids = nlohmann::ordered_json::array();
    for (const auto &id : known)
        ids.push_back(id);
    co_return co_await m_secureStore.write(indexKey, ids.dump());
}

QCoro::Task<Result<std::optional<std::string>>>
RecorderAdminTokenStore::getToken(std::string recorderId)
{
    auto key = entryName(recorderId);
    if (!key)
        co_return key.failure();
    auto secret = co_await m_secureStore.read(key.value());
    if (!secret)
        co_return secret.failure();
    if (secret.value()) {
        m_known.insert(recorderId);
        co_return secret.value();
    }
    const SqlArgs lookup{key.value()};
    auto rows = co_await m_db.customSelect(settingSql, lookup);
    if (!rows)
        co_return rows.failure();
    if (rows.value().empty()) {
        m_known.erase(recorderId);
        co_return std::optional<std::string>{};
    }
    const SqlValue *value = rows.value().front().find("value");
    // A row the move at open blanked holds no token any more.
    if (!value || !std::holds_alternative<std::string>(*value) ||
        std::get<std::string>(*value).empty()) {
        m_known.erase(recorderId);
        co_return std::optional<std::string>{};
    }
    std::string token = std::get<std::string>(*value);
    // The legacy row goes only once the secure store holds its value: a failed write keeps it.
    auto written = co_await m_secureStore.write(key.value(), token);
    if (!written)
        co_return written.failure();
    const SqlArgs args{key.value()};
    auto deleted = co_await m_db.deleteWhere(userSettingTableDescription(), "key = ?", args);
    if (!deleted)
        co_return deleted.failure();
    m_known.insert(recorderId);
    co_return std::optional<std::string>{std::move(token)};
}

QCoro::Task<Result<void>> RecorderAdminTokenStore::storeToken(std::string recorderId,
                                                              std::string token)
{
    auto key = entryName(recorderId);
    if (!key)
        co_return key.failure();
    auto written = co_await m_secureStore.write(key.value(), std::move(token));
    if (!written)
        co_return written.failure();
    m_known.insert(recorderId);
    const SqlArgs args{key.value()};
    auto deleted = co_await m_db.deleteWhere(userSettingTableDescription(), "key = ?", args);
    if (!deleted)
        co_return deleted.failure();
    co_return co_await writeIndex(m_known);
}

QCoro::Task<Result<void>> RecorderAdminTokenStore::removeToken(std::string recorderId)
{
    auto key = entryName(recorderId);
    if (!key)
        co_return key.failure();
    auto removed = co_await m_secureStore.remove(key.value());
    if (!removed)
        co_return removed.failure();
    m_known.erase(recorderId);
    const SqlArgs args{key.value()};
    auto deleted = co_await m_db.deleteWhere(userSettingTableDescription(), "key = ?", args);
    if (!deleted)
        co_return deleted.failure();
    co_return co_await writeIndex(m_known);
}

} // namespace zavro
