#include "core/platform/reachable_secure_store.h"

#include "core/log/zavro_logger.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/secure_store.h"

#include <optional>
#include <string>

namespace zavro {

namespace {

/// The first failure of the probe, none when the store did all three. A read alone is no
/// proof: a Secret Service without a keyring finds nothing without asking anyone, and only the
/// first write asks to create one, which the user may cancel.
QCoro::Task<std::optional<Failure>> probe(std::shared_ptr<SecureStore> store)
{
    static constexpr const char *probeKey = "zavro_secure_store_probe";
    const auto read = co_await store->read(probeKey);
    if (!read)
        co_return read.failure();
    const auto written = co_await store->write(probeKey, "probe");
    if (!written)
        co_return written.failure();
    const auto removed = co_await store->remove(probeKey);
    if (!removed)
        co_return removed.failure();
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::shared_ptr<SecureStore>> reachableSecureStore(std::shared_ptr<SecureStore> store)
{
    const auto failure = co_await probe(store);
    if (!failure)
        co_return store;
    static const ZavroLogger log("AppInit");
    log.warning("The secure store cannot be used; secrets are kept in memory for this run only",
                *failure);
    co_return InMemorySecureStore::forThisRunOnly();
}

} // namespace zavro
