#include "data/repositories/box/recorder_admin_token_store.h"

#include "core/platform/secure_store.h"
#include "data/services/zavro_db/legacy_secret_migration.h"
#include "data/services/zavro_db/user_setting_record.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/box/recorder_id.h"

namespace zavro {

namespace {

const std::string settingSql = "SELECT value FROM user_settings WHERE key = ?";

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
    if (!value || !std::holds_alternative<std::string>(*value))
        co_return std::optional<std::string>{};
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
    co_return Result<void>();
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
    co_return Result<void>();
}

} // namespace zavro
