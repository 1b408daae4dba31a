/*
 * Keeps the verified boxes in a map in memory, backed by one secure-store entry per box and an
 * index of their ids. Loading follows the index to the entries and then replaces the map; pinning
 * and unpinning write to the store and change the map only once the index is written. The lookups
 * answer from the map alone, so they find nothing until a load or a pin has succeeded.
 */
#include "data/repositories/box/trusted_recorder_store.h"

#include "core/json/bounded_json.h"
#include "core/platform/secure_store.h"
#include "domain/features/box/guest_box_registry.h"
#include "domain/features/box/recorder_id.h"

#include <nlohmann/json.hpp>

namespace zavro {

using nlohmann::ordered_json;

namespace {

constexpr const char *trustedRecorderStoreIndexKey = "trusted_recorders_v1";
// An entry key is this prefix plus the id. The index key has an "s" where the prefix has its last
// underscore, so no id can produce the index key.
constexpr const char *entryPrefix = "trusted_recorder_";

const char *verificationName(RecorderVerification verification)
{
    switch (verification) {
    case RecorderVerification::Setup: return "setup";
    case RecorderVerification::Pairing: return "pairing";
    case RecorderVerification::AdminSignIn: return "admin_sign_in";
    }
    // Reached only by a value outside the enum, since the switch covers each named one.
    return "setup";
}

std::optional<RecorderVerification> verificationFromName(const std::string &name)
{
    // Compares against verificationName, so the names are spelled in one place. A new enum value
    // must join this list as well, or its stored entries would not decode and load() would skip
    // them.
    for (const auto v : {RecorderVerification::Setup, RecorderVerification::Pairing,
                         RecorderVerification::AdminSignIn})
        if (name == verificationName(v))
            return v;
    return std::nullopt;
}

std::optional<TrustedRecorder> decode(const std::string &text)
{
    auto json = BoundedJson::parse(text);
    if (!json || !json.value().is_object())
        return std::nullopt;
    const auto &o = json.value();
    const auto by = o.find("verified_by");
    const auto address = o.find("address");
    const auto fingerprint = o.find("network_fingerprint");
    // All three fields must be present as strings; an empty string passes and further fields are
    // ignored.
    if (by == o.end() || !by->is_string() || address == o.end() || !address->is_string() ||
        fingerprint == o.end() || !fingerprint->is_string())
        return std::nullopt;
    const auto verification = verificationFromName(by->get<std::string>());
    if (!verification)
        return std::nullopt;
    return TrustedRecorder{*verification, address->get<std::string>(),
                           fingerprint->get<std::string>()};
}

std::string encode(const TrustedRecorder &record)
{
    return ordered_json{{"verified_by", verificationName(record.verifiedBy)},
                        {"address", record.address},
                        {"network_fingerprint", record.networkFingerprint}}
        .dump();
}

} // namespace

TrustedRecorderStore::TrustedRecorderStore(SecureStore &secureStore,
                                           const GuestBoxRegistry *guestBoxes)
    : m_secureStore(secureStore), m_guestBoxes(guestBoxes)
{}

QCoro::Task<Result<void>> TrustedRecorderStore::load()
{
    // An early return here or in the loop leaves m_pinned as it was, so a failed reload does not
    // drop the boxes already known.
    auto index = co_await m_secureStore.read(trustedRecorderStoreIndexKey);
    if (!index)
        co_return index.failure();
    std::map<std::string, TrustedRecorder> loaded;
    // An index that is absent, does not parse or is not an array counts as an empty list: the load
    // succeeds with nothing pinned.
    if (index.value()) {
        auto ids = BoundedJson::parse(*index.value());
        if (ids && ids.value().is_array()) {
            for (const auto &id : ids.value()) {
                // Checked before the id becomes part of a store key; one bad element does not stop
                // the others from loading.
                if (!id.is_string() || !isValidRecorderId(id.get_ref<const std::string &>()))
                    continue;
                const auto recorderId = id.get<std::string>();
                auto entry = co_await m_secureStore.read(entryPrefix + recorderId);
                // A store that fails ends the load, whereas an entry that is merely missing is
                // skipped just below.
                if (!entry)
                    co_return entry.failure();
                if (!entry.value())
                    continue;
                if (auto record = decode(*entry.value()))
                    loaded.emplace(recorderId, std::move(*record));
            }
        }
    }
    // Swapped in after the last wait, so a lookup made during the load sees the old map and not a
    // half-filled one.
    m_pinned = std::move(loaded);
    co_return Result<void>();
}

QCoro::Task<Result<void>>
TrustedRecorderStore::writeIndex(std::map<std::string, TrustedRecorder> next)
{
    // Holds the ids alone, in the map's sorted order; the records stay in their own entries.
    auto ids = ordered_json::array();
    for (const auto &[id, record] : next)
        ids.push_back(id);
    auto written = co_await m_secureStore.write(trustedRecorderStoreIndexKey, ids.dump());
    if (!written)
        co_return written.failure();
    // Memory follows the store: when the index write fails, the lookups keep answering from the
    // previous map.
    m_pinned = std::move(next);
    co_return Result<void>();
}

QCoro::Task<Result<void>> TrustedRecorderStore::pin(std::string recorderId, TrustedRecorder record)
{
    if (!isValidRecorderId(recorderId))
        co_return Failure::validation({}, "not a recorder id");
    // Without a registry this check is left out and a valid id is enough.
    if (m_guestBoxes && m_guestBoxes->isBorrowed(recorderId))
        co_return Failure::validation({}, "a borrowed guest box is never trusted");
    // The entry goes first: an index that names an id without an entry would trust nothing, but
    // an entry without its index line is simply not loaded.
    auto written = co_await m_secureStore.write(entryPrefix + recorderId, encode(record));
    if (!written)
        co_return written.failure();
    // Works on a copy, because writeIndex makes it current only after the write succeeds. Pinning
    // a known id replaces its record.
    auto next = m_pinned;
    next[recorderId] = std::move(record);
    co_return co_await writeIndex(std::move(next));
}

QCoro::Task<Result<void>> TrustedRecorderStore::unpin(std::string recorderId)
{
    if (!isValidRecorderId(recorderId))
        co_return Failure::validation({}, "not a recorder id");
    auto next = m_pinned;
    // Erasing an id that is not pinned changes nothing, and the index is still written again.
    next.erase(recorderId);
    // The index first: once the id is out of it, a failed entry removal trusts nothing.
    auto indexed = co_await writeIndex(std::move(next));
    if (!indexed)
        co_return indexed.failure();
    // A failure here reaches the caller although the id has already left the index and the map.
    co_return co_await m_secureStore.remove(entryPrefix + recorderId);
}

bool TrustedRecorderStore::isPinned(const std::string &recorderId) const
{
    return m_pinned.count(recorderId) > 0;
}

std::optional<TrustedRecorder> TrustedRecorderStore::pinned(const std::string &recorderId) const
{
    const auto it = m_pinned.find(recorderId);
    if (it == m_pinned.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string>
TrustedRecorderStore::confirmedAddress(const std::string &recorderId) const
{
    const auto it = m_pinned.find(recorderId);
    // A box pinned with an empty address still counts as confirmed but offers no address.
    if (it == m_pinned.end() || it->second.address.empty())
        return std::nullopt;
    return it->second.address;
}

} // namespace zavro
