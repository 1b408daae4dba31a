/*
 * Turns the auth state into two replayed values: the team memberships, taken straight from the
 * session, and the membership hint, fetched from the server. A changed user id and the link coming
 * up both lead to refresh(), which alone stores fetched hints. Either value is added only when it
 * differs from the held one, so listeners see no repeats.
 */
#include "domain/features/account/account_streams.h"

#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"

#include "core/async/task_set.h"
#include "core/stream/stream_combinators.h"

namespace zavro {

WatchEntityMembershipsUseCaseImpl::WatchEntityMembershipsUseCaseImpl(
    std::shared_ptr<AuthStateRepository> auth)
    : m_auth(std::move(auth))
{
    m_subscription = m_auth->watch().listen([this](const std::optional<AuthState> &state) {
        auto memberships =
            state ? state->session.entityMemberships : std::vector<EntityMembership>{};
        // A renewed token also publishes a state; with unchanged memberships it stops here.
        if (memberships != m_memberships.value())
            m_memberships.add(memberships);
    });
}

MembershipHintRepo::MembershipHintRepo(std::shared_ptr<ServerRepo> server,
                                       std::shared_ptr<AuthStateRepository> auth)
    : m_server(std::move(server)), m_auth(std::move(auth)), m_tasks(std::make_unique<TaskSet>())
{
    m_users = m_auth->watchUserId().listen([this](const std::optional<std::string> &userId) {
        if (!userId) {
            if (m_hint.value())
                m_hint.add(std::nullopt);
            return;
        }
        start(refresh());
    });
    auto connected =
        distinct(map(m_server->watchConnectionStatus(), [](const Result<ConnectionStatus> &status) {
            // A failed status counts as down. distinct() passes changes only, so Connected twice
            // in a row fetches once.
            return status && *status == ConnectionStatus::Connected;
        }));
    m_links = connected.listen([this](bool up) {
        if (up && m_auth->current())
            start(refresh());
    });
}

MembershipHintRepo::~MembershipHintRepo()
{
    *m_alive = false;
}

void MembershipHintRepo::start(QCoro::Task<Result<std::optional<MembershipHint>>> task)
{
    // The result can be dropped: refresh() logs failures and stores the hint itself.
    m_tasks->start(std::move(task));
}

QCoro::Task<Result<std::optional<MembershipHint>>> MembershipHintRepo::refresh()
{
    // Locals survive in the coroutine frame if the object is destroyed during the fetch; after the
    // await, *alive is read before any member.
    const auto alive = m_alive;
    const auto server = m_server;
    const auto asked = m_auth->current();
    const auto askedFor = asked ? std::optional(asked->session.userId) : std::nullopt;
    auto fetching = server->getMembershipSummary();
    auto hint = co_await std::move(fetching);
    if (!*alive)
        co_return hint;
    if (!hint) {
        m_log.warning("membership-summary refresh failed: " + hint.failure().toString());
        co_return hint;
    }
    // The summary of a user who signed out meanwhile, or of the one before, is not this user's.
    const auto now = m_auth->current();
    // Ids are compared, not sessions, so a token renewed during the fetch does not discard the
    // hint, while asking for u1 and finding u2 does.
    const auto current = now ? std::optional(now->session.userId) : std::nullopt;
    if (current != askedFor)
        co_return hint;
    if (m_hint.value() != *hint)
        m_hint.add(*hint);
    co_return hint;
}

} // namespace zavro
