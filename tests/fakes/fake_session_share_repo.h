#pragma once

#include "domain/features/sharing/session_share_outbox.h"
#include "domain/features/sharing/session_share_repo.h"

#include "core/stream/stream.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro::test {

/// The cloud's share endpoints as a test steers them: the session's list, its reports and the
/// revoke answers are set before the call; a held list waits for `releaseList`. Records the
/// revoked ids and the number of list calls. The calls of share management and of the landing
/// page (resolve, snapshot) answer; the rest are refused.
class FakeSessionShareRepo final : public SessionShareRepo
{
public:
    Result<std::vector<SessionShareInfo>> list = std::vector<SessionShareInfo>{};
    Result<std::vector<SessionLinkReports>> reports = std::vector<SessionLinkReports>{};
    Result<void> revokeAnswer = Result<void>{};
    std::vector<std::string> revoked;
    int listCalls = 0;
    /// The answers of the landing page's share calls, refused until a test sets them.
    Result<SharedSessionResolveOutcome> resolveAnswer = Failure::unsupportedOperation();
    Result<SharedSessionResolveOutcome> snapshotAnswer = Failure::unsupportedOperation();
    std::vector<std::string> resolvedTokens;
    std::vector<std::string> snapshotTokens;

    /// The next list calls wait until `releaseList`.
    void holdList()
    {
        m_gate = std::make_shared<QPromise<void>>();
        m_gate->start();
    }
    void releaseList()
    {
        if (auto gate = std::exchange(m_gate, nullptr))
            gate->finish();
    }

    QCoro::Task<Result<SessionShareCreateOutcome>> createShare(SessionShareAudience,
                                                               SessionShareExpiresPreset,
                                                               std::string, std::string,
                                                               std::string) override
    {
        co_return Failure::unsupportedOperation();
    }
    QCoro::Task<Result<void>> updateShortCode(std::string, std::string, std::string) override
    {
        co_return Failure::unsupportedOperation();
    }
    QCoro::Task<Result<std::vector<SessionShareInfo>>> listForSession(std::string) override
    {
        ++listCalls;
        if (auto gate = m_gate) {
            auto future = gate->future();
            co_await future;
        }
        auto answer = list;
        co_return answer;
    }
    QCoro::Task<Result<void>> revoke(std::string shareId) override
    {
        revoked.push_back(shareId);
        auto answer = revokeAnswer;
        co_return answer;
    }
    QCoro::Task<Result<SharedSessionResolveOutcome>> resolve(std::string token) override
    {
        resolvedTokens.push_back(std::move(token));
        auto answer = resolveAnswer;
        co_return answer;
    }
    QCoro::Task<Result<SharedSessionResolveOutcome>> snapshot(std::string token) override
    {
        snapshotTokens.push_back(std::move(token));
        auto answer = snapshotAnswer;
        co_return answer;
    }
    QCoro::Task<Result<SharedShareStatus>> status(std::string) override
    {
        co_return Failure::unsupportedOperation();
    }
    QCoro::Task<Result<AcceptShareOutcome>>
    acceptOpponentShare(std::string, std::string, std::optional<std::string>, std::string) override
    {
        co_return Failure::unsupportedOperation();
    }
    QCoro::Task<Result<std::vector<SessionLinkReports>>>
    snapshotReportsForSession(std::string) override
    {
        auto answer = reports;
        co_return answer;
    }
    QCoro::Task<Result<ShareSigningKey>> fetchSigningKey(std::string) override
    {
        co_return Failure::unsupportedOperation();
    }

private:
    std::shared_ptr<QPromise<void>> m_gate;
};

/// The session share outbox as a test steers it: `publish` sends the session's rows to every
/// watcher, which first gets the rows set so far.
class FakeSessionShareOutbox final : public SessionShareOutbox
{
public:
    void publish(std::vector<PendingSessionShare> rows)
    {
        m_rows = rows;
        m_subject.add(std::move(rows));
    }
    /// Stored shares, in the order they came.
    std::vector<PendingSessionShare> enqueued;
    /// The next enqueues wait until `releaseEnqueue`.
    void holdEnqueue()
    {
        m_gate = std::make_shared<QPromise<void>>();
        m_gate->start();
    }
    void releaseEnqueue()
    {
        if (auto gate = std::exchange(m_gate, nullptr))
            gate->finish();
    }
    /// The next enqueues fail with this, storing nothing.
    std::optional<Failure> failEnqueueWith;
    QCoro::Task<Result<void>> enqueue(PendingSessionShare share) override
    {
        if (failEnqueueWith)
            co_return *failEnqueueWith;
        enqueued.push_back(share);
        if (auto gate = m_gate) {
            auto future = gate->future();
            co_await future;
        }
        auto rows = m_rows;
        rows.insert(rows.begin(), std::move(share));
        publish(std::move(rows));
        co_return Result<void>{};
    }
    QCoro::Task<> drain() override { co_return; }
    Stream<std::vector<PendingSessionShare>> watchForSession(std::string) override
    {
        return m_subject.stream();
    }

private:
    std::shared_ptr<QPromise<void>> m_gate;
    std::vector<PendingSessionShare> m_rows;
    BehaviorSubject<std::vector<PendingSessionShare>> m_subject{std::vector<PendingSessionShare>{}};
};

} // namespace zavro::test
