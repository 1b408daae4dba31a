#pragma once

#include "domain/features/account/reestablish_server_session_use_case.h"
#include "domain/features/account/server_repo.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class NotificationService;
class TaskSet;

/// What a sign-in hands over: the identity server's access token and the organisation the user
/// picked, which plays no part in the sign-in itself.
struct LoginServerParams
{
    std::string keycloakToken;
    std::optional<std::string> orgId;
};

/// Signs in by exchanging the identity server's token for a cloud session.
class LoginServerUseCase
{
public:
    explicit LoginServerUseCase(std::shared_ptr<ServerRepo> server) : m_server(std::move(server)) {}
    QCoro::Task<Result<ServerAuthSession>> operator()(LoginServerParams params) const;

private:
    std::shared_ptr<ServerRepo> m_server;
};

/// Signs in although another account is parked here, giving up its unconfirmed changes.
class DiscardParkedAccountAndLoginUseCase
{
public:
    explicit DiscardParkedAccountAndLoginUseCase(std::shared_ptr<ServerRepo> server)
        : m_server(std::move(server))
    {}
    QCoro::Task<Result<ServerAuthSession>> operator()(LoginServerParams params) const;

private:
    std::shared_ptr<ServerRepo> m_server;
};

/// The download engine's part in a sign-out; each step may be left out.
struct LogoutDownloadSteps
{
    /// Disposes the engine and removes every stored per-session download setting.
    std::function<QCoro::Task<>()> clearMetadata;
    /// Deletes every downloaded media folder; nobody waits for it.
    std::function<QCoro::Task<>()> deleteCachedFiles;
    /// Forgets the engine, so the next user gets a fresh one.
    std::function<void()> resetEngine;
};

/// Signs out: notices are suppressed, the downloads are cleared (their files too on request),
/// then the account session ends.
class LogoutServerUseCase
{
public:
    LogoutServerUseCase(std::shared_ptr<ServerRepo> server,
                        std::shared_ptr<NotificationService> notifications,
                        LogoutDownloadSteps downloads);
    QCoro::Task<Result<void>> operator()(bool deleteFiles);

private:
    std::shared_ptr<ServerRepo> m_server;
    std::shared_ptr<NotificationService> m_notifications;
    LogoutDownloadSteps m_downloads;
    /// The file deletions started and not awaited.
    std::shared_ptr<TaskSet> m_deletions;
};

/// Refreshes the stored session; no stored session, or one the server refused, is Success.
class ReestablishServerSessionUseCaseImpl final : public ReestablishServerSessionUseCase
{
public:
    explicit ReestablishServerSessionUseCaseImpl(std::shared_ptr<ServerRepo> server)
        : m_server(std::move(server))
    {}
    QCoro::Task<Result<void>> call() override;

private:
    std::shared_ptr<ServerRepo> m_server;
};

/// Drops the live cloud connection; the stored session stays.
class DisconnectServerUseCase
{
public:
    explicit DisconnectServerUseCase(std::shared_ptr<ServerRepo> server)
        : m_server(std::move(server))
    {}
    QCoro::Task<Result<void>> operator()() const { return m_server->disconnect(); }

private:
    std::shared_ptr<ServerRepo> m_server;
};

/// Runs one sync pass with the cloud now.
class ReconnectServerUseCase
{
public:
    explicit ReconnectServerUseCase(std::shared_ptr<ServerRepo> server)
        : m_server(std::move(server))
    {}
    QCoro::Task<> operator()() const { return m_server->reconnect(); }

private:
    std::shared_ptr<ServerRepo> m_server;
};

/// The cloud link's status; replayed.
class WatchServerConnectionStatusUseCase
{
public:
    explicit WatchServerConnectionStatusUseCase(std::shared_ptr<ServerRepo> server)
        : m_server(std::move(server))
    {}
    Stream<Result<ConnectionStatus>> operator()() const
    {
        return m_server->watchConnectionStatus();
    }

private:
    std::shared_ptr<ServerRepo> m_server;
};

/// Uses the App without an account: a stored session is signed out first. Always Success.
class StartCommunityModeUseCase
{
public:
    explicit StartCommunityModeUseCase(std::shared_ptr<ServerRepo> server)
        : m_server(std::move(server))
    {}
    QCoro::Task<Result<void>> operator()() const;

private:
    std::shared_ptr<ServerRepo> m_server;
};

} // namespace zavro
