/*
 * Reacts to sign-in and sign-out through a dispatcher and runs the work as coroutines over the
 * organisations of the session. For each organisation the key store is asked first, the server
 * only when the store yields no key, and a usable answer is written back. A failure ends the work
 * for that organisation alone: it is logged and the loop moves on. The coroutines copy the shared
 * members they need before they first suspend, because the bootstrapper may be destroyed while
 * they wait.
 */
#include "data/services/sharing/share_signing_key_bootstrapper.h"

#include "domain/features/account/auth_lifecycle_dispatcher.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/sharing/session_share_repo.h"
#include "domain/features/sharing/share_signing_key_store.h"

#include <utility>

namespace zavro {

ShareSigningKeyBootstrapper::ShareSigningKeyBootstrapper(std::shared_ptr<AuthStateRepository> auth,
                                                         std::shared_ptr<SessionShareRepo> repo,
                                                         std::shared_ptr<ShareSigningKeyStore> keys)
    : m_auth(std::move(auth)), m_repo(std::move(repo)), m_keys(std::move(keys))
{}

ShareSigningKeyBootstrapper::~ShareSigningKeyBootstrapper()
{
    *m_alive = false;
}

void ShareSigningKeyBootstrapper::start()
{
    if (m_dispatcher)
        return;
    AuthLifecycleCallbacks callbacks;
    // The callbacks hold a bare pointer to this object, which also owns the dispatcher that keeps
    // them.
    callbacks.onSignedIn = [this](AuthState state) { return signedIn(std::move(state)); };
    callbacks.onSignedOut = [this] { return signedOut(); };
    m_dispatcher = std::make_unique<AuthLifecycleDispatcher>(m_auth, std::move(callbacks));
    m_dispatcher->start();
}

bool ShareSigningKeyBootstrapper::isIdle() const
{
    // Before start() there is no dispatcher, which counts as idle.
    return !m_dispatcher || m_dispatcher->isIdle();
}

QCoro::Task<> ShareSigningKeyBootstrapper::signedIn(AuthState state)
{
    // The destructor sets this flag to false. The copy keeps the flag itself readable afterwards,
    // so each resumed step can tell whether to go on.
    const auto alive = m_alive;
    const auto repo = m_repo;
    const auto keys = m_keys;
    const auto logger = m_logger;
    for (const auto &orgId : state.session.allOrgIds()) {
        if (orgId.empty())
            continue;
        auto reading = keys->read(orgId);
        auto cached = co_await std::move(reading);
        if (!*alive)
            co_return;
        // Two layers: the read succeeded, and it found a key. A failed read is handled like a
        // missing key and leads to a fetch.
        if (cached && *cached)
            continue;
        auto fetching = repo->fetchSigningKey(orgId);
        auto fetched = co_await std::move(fetching);
        if (!*alive)
            co_return;
        if (!fetched) {
            logger.info("no signing key for org " + orgId + ": " + fetched.failure().toString());
            continue;
        }
        // Tested before the write: a stored key would make later sign-ins skip the fetch, so an
        // unusable one must not reach the store.
        if (!fetched->isUsable()) {
            logger.warning("server returned an unusable signing key for org " + orgId);
            continue;
        }
        auto writing = keys->write(*fetched);
        auto written = co_await std::move(writing);
        if (!*alive)
            co_return;
        if (!written) {
            logger.warning("storing the signing key failed for org " + orgId, written.failure());
            continue;
        }
        logger.info("signing key bootstrapped for org " + orgId);
    }
}

QCoro::Task<> ShareSigningKeyBootstrapper::signedOut()
{
    // Only these copies are used after the wait, so no check of the alive flag is needed here.
    const auto keys = m_keys;
    const auto logger = m_logger;
    auto clearing = keys->clear();
    auto cleared = co_await std::move(clearing);
    if (!cleared)
        logger.warning("clearing signing keys failed", cleared.failure());
}

} // namespace zavro
