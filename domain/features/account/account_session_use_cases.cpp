/*
 * Carries out signing in, signing out and session refresh by forwarding to the shared server
 * repository. Each coroutine copies the shared pointers it needs into locals before it first
 * suspends, so the repository outlives a use case destroyed while the call is pending. Sign-out
 * alone has several steps: the local ones come first, the server's last, and the server's result
 * is the one returned.
 */
#include "domain/features/account/account_session_use_cases.h"

#include "domain/notifications/notification_service.h"

#include "core/async/task_set.h"

namespace zavro {

QCoro::Task<Result<ServerAuthSession>>
LoginServerUseCase::operator()(LoginServerParams params) const
{
    const auto server = m_server;
    auto signingIn = server->exchangeToken(std::move(params.keycloakToken), false);
    co_return co_await std::move(signingIn);
}

QCoro::Task<Result<ServerAuthSession>>
DiscardParkedAccountAndLoginUseCase::operator()(LoginServerParams params) const
{
    const auto server = m_server;
    // The flag is the one difference from LoginServerUseCase, which passes false.
    auto signingIn = server->exchangeToken(std::move(params.keycloakToken), true);
    co_return co_await std::move(signingIn);
}

LogoutServerUseCase::LogoutServerUseCase(std::shared_ptr<ServerRepo> server,
                                         std::shared_ptr<NotificationService> notifications,
                                         LogoutDownloadSteps downloads)
    : m_server(std::move(server)), m_notifications(std::move(notifications)),
      m_downloads(std::move(downloads)), m_deletions(std::make_shared<TaskSet>())
{}

QCoro::Task<Result<void>> LogoutServerUseCase::operator()(bool deleteFiles)
{
    const auto server = m_server;
    const auto downloads = m_downloads;
    const auto deletions = m_deletions;
    if (m_notifications)
        m_notifications->suppress();
    // Awaited before the file deletion and the reset begin, so neither overlaps with the clearing.
    if (downloads.clearMetadata) {
        auto clearing = downloads.clearMetadata();
        co_await std::move(clearing);
    }
    if (deleteFiles && downloads.deleteCachedFiles)
        deletions->start(downloads.deleteCachedFiles());
    if (downloads.resetEngine)
        downloads.resetEngine();
    // A failed logout leaves the download steps above done; nothing is rolled back.
    auto ending = server->logout();
    co_return co_await std::move(ending);
}

QCoro::Task<Result<void>> ReestablishServerSessionUseCaseImpl::call()
{
    const auto server = m_server;
    auto refreshing = server->reestablishSession();
    auto session = co_await std::move(refreshing);
    if (!session)
        co_return session.failure();
    co_return Result<void>{};
}

QCoro::Task<Result<void>> StartCommunityModeUseCase::operator()() const
{
    const auto server = m_server;
    auto reading = server->getAuthSession();
    auto stored = co_await std::move(reading);
    // A failed read counts like no stored session: only a successful read that holds one leads to
    // a logout, whose own result is not looked at.
    if (stored && *stored) {
        auto ending = server->logout();
        co_await std::move(ending);
    }
    co_return Result<void>{};
}

} // namespace zavro
