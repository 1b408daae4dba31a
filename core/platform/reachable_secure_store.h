#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace zavro {

class SecureStore;

/// The store start-up keeps secrets in: `store` when it reads, writes and deletes a probe entry,
/// else a store in memory for this run, which says so. Without a keychain, or with one the user
/// turned down (a cancelled prompt to create or unlock a keyring), the App still starts, and no
/// secret is ever written in clear: what the memory store holds is gone when the process ends.
QCoro::Task<std::shared_ptr<SecureStore>> reachableSecureStore(std::shared_ptr<SecureStore> store);

} // namespace zavro
