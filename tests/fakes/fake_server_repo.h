#pragma once

#include "domain/features/account/server_repo.h"

#include "core/stream/stream_combinators.h"

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zavro {

/// A cloud API that answers playback URL requests when the test says so: every request waits
/// until `answer` or `fail` resumes it, in the test's own call, so nothing needs the event loop.
/// With `answerAtOnce` set, requests complete before they ever suspend.
class FakeServerRepo : public ServerRepo
{
public:
    struct Call
    {
        std::string videoId;
        std::optional<Result<std::string>> answer;
        std::exception_ptr error;
        std::coroutine_handle<> waiting;
        bool done = false;
    };

    FakeServerRepo() = default;
    FakeServerRepo(const FakeServerRepo &) = delete;
    FakeServerRepo &operator=(const FakeServerRepo &) = delete;
    /// Ends every request still waiting, so no coroutine frame is left suspended forever.
    ~FakeServerRepo() override
    {
        for (std::size_t i = 0; i < m_calls.size(); ++i) {
            if (!m_calls[i].done && m_calls[i].waiting)
                answer(i, Failure::cancelled("fake server repository destroyed"));
        }
    }

    QCoro::Task<Result<std::string>> getVideoPlaybackUrl(std::string videoId) override
    {
        m_calls.push_back(Call{videoId, std::nullopt, nullptr, {}, false});
        const std::size_t index = m_calls.size() - 1;
        if (answerAtOnce) {
            m_calls[index].done = true;
            co_return *answerAtOnce;
        }
        co_await Suspend{this, index};
        Call &call = m_calls[index];
        if (call.error)
            std::rethrow_exception(call.error);
        co_return *call.answer;
    }

    // Signed out unless a test scripts the exchange: the session tests only ask for playback
    // URLs.
    QCoro::Task<Result<ServerAuthSession>> exchangeToken(std::string token,
                                                         bool discardParked) override
    {
        exchanges.emplace_back(token, discardParked);
        if (exchangeAnswer)
            co_return exchangeAnswer(token, discardParked);
        co_return Failure::unsupportedOperation("the fake server repository signs nobody in");
    }
    QCoro::Task<Result<std::optional<ServerAuthSession>>> reestablishSession() override
    {
        ++m_reestablishCalls;
        if (!reestablish)
            co_return std::optional<ServerAuthSession>{};
        auto answering = reestablish();
        co_return co_await std::move(answering);
    }
    /// The answer of `reestablishSession` when set (else success with none); it may store a
    /// session as the real one does, or wait.
    std::function<QCoro::Task<Result<std::optional<ServerAuthSession>>>()> reestablish;
    int reestablishCalls() const { return m_reestablishCalls; }
    QCoro::Task<Result<void>> logout() override { co_return Result<void>{}; }
    QCoro::Task<Result<void>> disconnect() override { co_return Result<void>{}; }
    QCoro::Task<> reconnect() override { co_return; }
    QCoro::Task<Result<std::optional<ServerAuthSession>>> getAuthSession() override
    {
        co_return std::optional<ServerAuthSession>(storedSession);
    }
    /// What `getAuthSession` reads; none: signed out.
    std::optional<ServerAuthSession> storedSession;
    Stream<Result<std::optional<ServerAuthSession>>> watchAuthSession() override
    {
        return m_session.stream();
    }
    Stream<Result<ConnectionStatus>> watchConnectionStatus() override { return m_status.stream(); }
    QCoro::Task<Result<std::string>> getVideoDownloadUrl(std::string) override
    {
        co_return Failure::network("Not connected to server");
    }
    QCoro::Task<Result<VideoThumbnailUrl>> getVideoThumbnailUrl(std::string) override
    {
        co_return Failure::network("Not connected to server");
    }
    QCoro::Task<Result<std::optional<MembershipHint>>> getMembershipSummary() override
    {
        co_return std::optional<MembershipHint>{};
    }
    Stream<Result<std::vector<Entity>>> watchEntities() override { return m_entities.stream(); }
    Stream<Result<Entity>> watchEntity(std::string id) override
    {
        return map(m_entities.stream(), [id](const Result<std::vector<Entity>> &) {
            return Result<Entity>(Failure::notFound("Entity with id " + id + " not found."));
        });
    }
    Stream<std::set<std::string>> watchKnownEntityIds() override { return m_knownIds.stream(); }
    /// Through `uploadProgress` when the test set it; else nobody has a figure.
    QCoro::Task<Result<UploadProgressMap>>
    fetchSessionsUploadProgress(std::vector<std::string> sessionIds) override
    {
        if (!uploadProgress)
            co_return UploadProgressMap{};
        auto asking = uploadProgress(std::move(sessionIds));
        co_return co_await std::move(asking);
    }

    /// Resumes request `index` with `answer`.
    void answer(std::size_t index, Result<std::string> answer)
    {
        m_calls.at(index).answer = std::move(answer);
        resume(index);
    }
    /// Resumes request `index` by throwing.
    void fail(std::size_t index, const std::string &what)
    {
        m_calls.at(index).error = std::make_exception_ptr(std::runtime_error(what));
        resume(index);
    }
    /// Answers the newest open request.
    void answerLast(Result<std::string> answer) { this->answer(lastOpen(), std::move(answer)); }
    /// The stored account session every listener of `watchAuthSession` sees next.
    void setAuthSession(std::optional<ServerAuthSession> session)
    {
        m_session.add(Result<std::optional<ServerAuthSession>>(std::move(session)));
    }

    std::size_t callCount() const { return m_calls.size(); }
    std::size_t openCount() const
    {
        std::size_t open = 0;
        for (const auto &call : m_calls)
            open += call.done ? 0 : 1;
        return open;
    }
    const Call &call(std::size_t index) const { return m_calls.at(index); }

    std::optional<Result<std::string>> answerAtOnce;
    /// The sign-in exchange's answer for a token and whether it gives a parked account up.
    std::function<Result<ServerAuthSession>(const std::string &token, bool discardParked)>
        exchangeAnswer;
    /// Every exchange asked for: the token and whether it gave a parked account up.
    std::vector<std::pair<std::string, bool>> exchanges;
    /// The cloud's upload progress answers.
    std::function<QCoro::Task<Result<UploadProgressMap>>(std::vector<std::string>)> uploadProgress;

private:
    struct Suspend
    {
        FakeServerRepo *repo;
        std::size_t index;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            repo->m_calls[index].waiting = handle;
        }
        void await_resume() const noexcept {}
    };

    std::size_t lastOpen() const
    {
        for (std::size_t i = m_calls.size(); i-- > 0;) {
            if (!m_calls[i].done)
                return i;
        }
        throw std::logic_error("no open playback URL request");
    }

    void resume(std::size_t index)
    {
        Call &call = m_calls.at(index);
        if (call.done || !call.waiting)
            throw std::logic_error("request is not waiting");
        call.done = true;
        std::exchange(call.waiting, {}).resume();
    }

    BehaviorSubject<Result<std::optional<ServerAuthSession>>> m_session{
        Result<std::optional<ServerAuthSession>>{std::optional<ServerAuthSession>{}}};
    BehaviorSubject<Result<std::vector<Entity>>> m_entities{std::vector<Entity>{}};
    BehaviorSubject<std::set<std::string>> m_knownIds{std::set<std::string>{}};
    BehaviorSubject<Result<ConnectionStatus>> m_status{
        Result<ConnectionStatus>{ConnectionStatus::Disconnected}};
    // A deque: resuming one call may start another, which must not move the waiting ones.
    std::deque<Call> m_calls;
    int m_reestablishCalls = 0;
};

} // namespace zavro
