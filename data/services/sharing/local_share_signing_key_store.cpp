/*
 * Keeps each organisation's signing key as a small JSON record in the secure store, next to one
 * index entry with the organisation ids. Writing lists the id before the key is stored, and
 * removing deletes the key before its id is dropped, so an interrupted step leaves a listed id
 * without a key rather than a key that clear cannot find. Reading goes straight to the key's entry
 * without the index, and drops a record it cannot use through remove.
 */
#include "data/services/sharing/local_share_signing_key_store.h"

#include "data/services/zavro_db/legacy_secret_migration.h"
#include "data/services/zavro_db/zavro_db.h"

#include "core/json/bounded_json.h"
#include "core/json/json_members.h"
#include "core/platform/secure_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// For the id "42" this gives "share_signing_key_42". The index name has an "s" where the prefix
// ends in "_", so the two cannot meet.
std::string signingKeyEntry(const std::string &orgId)
{
    return std::string(shareSigningKeyKeyPrefix) + orgId;
}

} // namespace

LocalShareSigningKeyStore::LocalShareSigningKeyStore(std::shared_ptr<SecureStore> store,
                                                     std::shared_ptr<ZavroDb> db)
    : m_store(std::move(store)), m_db(std::move(db))
{}

QCoro::Task<Result<std::optional<ShareSigningKey>>>
LocalShareSigningKeyStore::read(std::string orgId)
{
    const auto store = m_store;
    const auto logger = m_logger;
    auto reading = store->read(signingKeyEntry(orgId));
    auto stored = co_await std::move(reading);
    if (!stored)
        co_return stored.failure();
    // No entry, or an empty one, is a success without a key; only a failing store makes the read
    // fail.
    if (!*stored || (*stored)->empty())
        co_return std::optional<ShareSigningKey>{};
    const auto parsed = BoundedJson::parse(**stored);
    // The result of the removal is ignored here and below: a record that stays behind is found and
    // dropped again by the next read, and the caller gets no key either way.
    if (!parsed) {
        logger.warning("discarding a malformed signing key row");
        auto removing = remove(orgId);
        (void)co_await std::move(removing);
        co_return std::optional<ShareSigningKey>{};
    }
    if (!parsed->is_object()) {
        auto removing = remove(orgId);
        (void)co_await std::move(removing);
        co_return std::optional<ShareSigningKey>{};
    }
    // A member without text becomes an empty string, which leaves isUsable to judge the whole
    // record.
    ShareSigningKey key{orgId, jsonText(*parsed, "key_id").value_or(std::string()),
                        jsonText(*parsed, "key").value_or(std::string())};
    if (!key.isUsable()) {
        logger.warning("discarding an unusable signing key for org " + orgId);
        auto removing = remove(orgId);
        (void)co_await std::move(removing);
        co_return std::optional<ShareSigningKey>{};
    }
    co_return std::optional<ShareSigningKey>(std::move(key));
}

QCoro::Task<Result<void>> LocalShareSigningKeyStore::write(ShareSigningKey key)
{
    const auto store = m_store;
    // A stand-in store forgets at exit: that is still no reason to keep a key in clear, and the
    // key is fetched again at the next sign-in.
    Json record = Json::object();
    record["key_id"] = key.keyId;
    record["key"] = key.key;
    const std::string text = record.dump();
    auto indexing = readIndex();
    auto index = co_await std::move(indexing);
    // Without the current list the write stops before the key is stored; a fresh list with this id
    // alone would lose the others.
    if (!index)
        co_return index.failure();
    auto orgIds = std::move(index).value();
    if (std::find(orgIds.begin(), orgIds.end(), key.orgId) == orgIds.end()) {
        orgIds.push_back(key.orgId);
        auto writingIndex = writeIndex(orgIds);
        auto indexed = co_await std::move(writingIndex);
        if (!indexed)
            co_return indexed;
    }
    auto writing = store->write(signingKeyEntry(key.orgId), text);
    co_return co_await std::move(writing);
}

QCoro::Task<Result<void>> LocalShareSigningKeyStore::remove(std::string orgId)
{
    const auto store = m_store;
    auto removing = store->remove(signingKeyEntry(orgId));
    auto removed = co_await std::move(removing);
    if (!removed)
        co_return removed;
    auto indexing = readIndex();
    auto index = co_await std::move(indexing);
    if (!index)
        co_return index.failure();
    auto orgIds = std::move(index).value();
    const auto before = orgIds.size();
    // The size tells whether the id was listed: from ["a", "b"], erasing "b" leaves one and the
    // index is rewritten, while erasing "c" leaves two and nothing is written.
    std::erase(orgIds, orgId);
    if (orgIds.size() == before)
        co_return Result<void>{};
    auto writing = writeIndex(orgIds);
    co_return co_await std::move(writing);
}

QCoro::Task<Result<void>> LocalShareSigningKeyStore::clear()
{
    const auto store = m_store;
    const auto db = m_db;
    auto indexing = readIndex();
    auto index = co_await std::move(indexing);
    if (!index)
        co_return index.failure();
    // The index is removed after the keys it lists, so that after a failure in the loop a repeated
    // clear still has the full list.
    for (const auto &orgId : *index) {
        auto removing = store->remove(signingKeyEntry(orgId));
        auto removed = co_await std::move(removing);
        if (!removed)
            co_return removed;
    }
    auto dropping = store->remove(indexKey);
    auto dropped = co_await std::move(dropping);
    if (!dropped)
        co_return dropped;
    if (db) {
        // substr, not LIKE: "_" is a LIKE wildcard and the prefix holds three of them.
        SqlArgs args{toSqlValue(static_cast<std::int64_t>(shareSigningKeyKeyPrefix.size())),
                     toSqlValue(shareSigningKeyKeyPrefix)};
        // The prefix is 18 characters long, so a row "share_signing_key_42" is matched on those 18
        // and the id behind them does not matter.
        auto deleting = db->customStatement("DELETE FROM user_settings WHERE substr(key, 1, ?) = ?",
                                            std::move(args));
        auto deleted = co_await std::move(deleting);
        if (!deleted)
            co_return deleted;
        db->markTablesUpdated({"user_settings"});
    }
    co_return Result<void>{};
}

QCoro::Task<Result<std::vector<std::string>>> LocalShareSigningKeyStore::readIndex()
{
    const auto store = m_store;
    auto reading = store->read(indexKey);
    auto stored = co_await std::move(reading);
    if (!stored)
        co_return stored.failure();
    std::vector<std::string> orgIds;
    if (!*stored)
        co_return orgIds;
    // Text that is no JSON array reads as an empty index, and items that are no strings are passed
    // over: ["a", 1, "b"] gives "a" and "b".
    const auto parsed = BoundedJson::parse(**stored);
    if (parsed && parsed->is_array()) {
        for (const auto &item : *parsed) {
            if (item.is_string())
                orgIds.push_back(item.get<std::string>());
        }
    }
    co_return orgIds;
}

QCoro::Task<Result<void>> LocalShareSigningKeyStore::writeIndex(std::vector<std::string> orgIds)
{
    const auto store = m_store;
    // Starting from an array stores an empty list as "[]"; a default Json value would give "null".
    Json list = Json::array();
    for (const auto &id : orgIds)
        list.push_back(id);
    auto writing = store->write(indexKey, list.dump());
    co_return co_await std::move(writing);
}

} // namespace zavro
