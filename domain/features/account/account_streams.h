#pragma once

#include "domain/features/account/watch_entity_memberships_use_case.h"
#include "domain/features/account/watch_membership_hint_use_case.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace zavro {

class AuthStateRepository;
class ServerRepo;
class TaskSet;

/// The signed-in user's team memberships from the auth state: the session's memberships, empty
/// while signed out. Replayed.
class WatchEntityMembershipsUseCaseImpl final : public WatchEntityMembershipsUseCase
{
public:
    explicit WatchEntityMembershipsUseCaseImpl(std::shared_ptr<AuthStateRepository> auth);
    Stream<std::vector<EntityMembership>> call() override { return m_memberships.stream(); }

private:
    std::shared_ptr<AuthStateRepository> m_auth;
    BehaviorSubject<std::vector<EntityMembership>> m_memberships{std::vector<EntityMembership>{}};
    Subscription m_subscription;
};

/// The cloud's membership summary of the signed-in user, kept as a replayed value: fetched when
/// the user changes and whenever the cloud link comes up while signed in; cleared at sign-out.
/// A result for a user no longer signed in is dropped. Main thread only; one instance.
class MembershipHintRepo
{
public:
    MembershipHintRepo(std::shared_ptr<ServerRepo> server,
                       std::shared_ptr<AuthStateRepository> auth);
    ~MembershipHintRepo();
    MembershipHintRepo(const MembershipHintRepo &) = delete;
    MembershipHintRepo &operator=(const MembershipHintRepo &) = delete;

    Stream<std::optional<MembershipHint>> watch() const { return m_hint.stream(); }
    /// Fetches the summary now; none without a live connection (which clears the hint).
    QCoro::Task<Result<std::optional<MembershipHint>>> refresh();

private:
    void start(QCoro::Task<Result<std::optional<MembershipHint>>> task);

    std::shared_ptr<ServerRepo> m_server;
    std::shared_ptr<AuthStateRepository> m_auth;
    BehaviorSubject<std::optional<MembershipHint>> m_hint{std::optional<MembershipHint>{}};
    Subscription m_users;
    Subscription m_links;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<TaskSet> m_tasks;
    ZavroLogger m_log{"MembershipHintRepoImpl"};
};

/// The cached membership hint.
class WatchMembershipHintUseCaseImpl final : public WatchMembershipHintUseCase
{
public:
    explicit WatchMembershipHintUseCaseImpl(std::shared_ptr<MembershipHintRepo> hints)
        : m_hints(std::move(hints))
    {}
    Stream<std::optional<MembershipHint>> call() override { return m_hints->watch(); }

private:
    std::shared_ptr<MembershipHintRepo> m_hints;
};

/// Fetches the membership summary now, through the repository that keeps it.
class RefreshMembershipHintUseCase
{
public:
    explicit RefreshMembershipHintUseCase(std::shared_ptr<MembershipHintRepo> hints)
        : m_hints(std::move(hints))
    {}
    QCoro::Task<Result<std::optional<MembershipHint>>> call() const { return m_hints->refresh(); }

private:
    std::shared_ptr<MembershipHintRepo> m_hints;
};

} // namespace zavro
