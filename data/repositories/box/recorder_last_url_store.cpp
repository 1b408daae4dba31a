/*
 * Keeps one URL in the `user_settings` table under a fixed key. Reading, writing and clearing
 * address the same row through that key, and database failures go back to the caller as results.
 */
#include "data/repositories/box/recorder_last_url_store.h"

#include "data/services/zavro_db/user_setting_record.h"
#include "data/services/zavro_db/zavro_db.h"

namespace zavro {

namespace {
const std::string recorderLastUrlStoreSettingSql = "SELECT value FROM user_settings WHERE key = ?";
} // namespace

RecorderLastUrlStore::RecorderLastUrlStore(ZavroDb &db) : m_db(db) {}

QCoro::Task<Result<std::optional<std::string>>> RecorderLastUrlStore::read()
{
    const SqlArgs args{std::string{key}};
    auto rows = co_await m_db.customSelect(recorderLastUrlStoreSettingSql, args);
    if (!rows)
        co_return rows.failure();
    if (rows.value().empty())
        co_return std::optional<std::string>{};
    // A value that is not text counts as no URL, like an empty one, so the caller gets no failure
    // for it.
    const SqlValue *value = rows.value().front().find("value");
    if (!value || !std::holds_alternative<std::string>(*value) ||
        std::get<std::string>(*value).empty())
        co_return std::optional<std::string>{};
    co_return std::optional<std::string>{std::get<std::string>(*value)};
}

QCoro::Task<Result<void>> RecorderLastUrlStore::write(std::string url)
{
    UserSettingTableCompanion record;
    record.key = std::string{key};
    record.value = std::move(url);
    auto columns = record.toColumns();
    if (!columns)
        co_return columns.failure();
    // A second write conflicts on "key" and replaces the row's value. The list is a local of the
    // coroutine, so it lives until the awaited upsert is done.
    const std::vector<std::string_view> conflict{"key"};
    co_return co_await m_db.upsert(userSettingTableDescription(), std::move(columns).value(),
                                   conflict);
}

QCoro::Task<Result<void>> RecorderLastUrlStore::clear()
{
    const SqlArgs args{std::string{key}};
    auto deleted = co_await m_db.deleteWhere(userSettingTableDescription(), "key = ?", args);
    // Only the failure is passed on; what a successful delete returns is dropped.
    if (!deleted)
        co_return deleted.failure();
    co_return Result<void>();
}

} // namespace zavro
