#pragma once

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zavro {

class AuthLifecycleDispatcher;
class AuthStateRepository;
class SessionShareRepo;
class ShareSigningKeyStore;
struct AuthState;

/// Keeps a usable signing key cached for every organisation of the signed-in account: fetched
/// at sign-in (also the session restored at start) where one is missing, all dropped at
/// sign-out and before another user signs in. No retries: a key missing after a failed fetch
/// is fetched at the next sign-in. Process-lifetime; main thread only.
class ShareSigningKeyBootstrapper
{
public:
    ShareSigningKeyBootstrapper(std::shared_ptr<AuthStateRepository> auth,
                                std::shared_ptr<SessionShareRepo> repo,
                                std::shared_ptr<ShareSigningKeyStore> keys);
    ~ShareSigningKeyBootstrapper();

    /// A second call does nothing.
    void start();
    /// No sign-in or sign-out work waits or runs.
    bool isIdle() const;

private:
    QCoro::Task<> signedIn(AuthState state);
    QCoro::Task<> signedOut();

    std::shared_ptr<AuthStateRepository> m_auth;
    std::shared_ptr<SessionShareRepo> m_repo;
    std::shared_ptr<ShareSigningKeyStore> m_keys;
    std::unique_ptr<AuthLifecycleDispatcher> m_dispatcher;
    ZavroLogger m_logger{"ShareSigningKeyBootstrapper"};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
