#pragma once

#include "domain/features/box/recording_use_cases.h"
#include "domain/features/box/zavro_box_state.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroTimer>

#include <optional>
#include <vector>

namespace zavro {

/// The box link's UI state as the test sets it through `state`.
class FakeBoxStateSource : public ZavroBoxStateSource
{
public:
    BehaviorSubject<ZavroBoxState> state{ZavroBoxState{}};

    ZavroBoxState current() const override { return state.value(); }
    Stream<ZavroBoxState> watch() override { return state.stream(); }
};

/// Start and stop of recordings whose answers the test settles; each call waits until the test
/// calls `settle`, so a test can look at the view while the call runs.
class FakeRecordingControl : public StartRecordingUseCase, public StopRecordingUseCase
{
public:
    struct StartCall
    {
        std::int64_t cameraId;
        std::string entityId;
        std::string sessionId;
        bool operator==(const StartCall &) const = default;
    };
    std::vector<StartCall> starts;
    std::vector<std::string> stops;

    /// The answer of the running call; the call ends on the next turn of the loop.
    void settle(Result<void> result) { m_answer = std::move(result); }

    QCoro::Task<Result<void>> call(std::int64_t cameraId, std::string entityId,
                                   std::string sessionId) override
    {
        starts.push_back({cameraId, entityId, sessionId});
        co_return co_await waitForAnswer();
    }
    QCoro::Task<Result<void>> call(std::string recordingId) override
    {
        stops.push_back(recordingId);
        co_return co_await waitForAnswer();
    }

private:
    QCoro::Task<Result<void>> waitForAnswer()
    {
        // Bounded: a test that never settles fails at runTask's deadline instead of hanging.
        for (int turn = 0; turn < 500 && !m_answer; ++turn) {
            co_await QCoro::sleepFor(std::chrono::milliseconds{5});
        }
        auto answer = m_answer.value_or(Result<void>(Failure::cancelled("never settled")));
        m_answer.reset();
        co_return answer;
    }
    std::optional<Result<void>> m_answer;
};

} // namespace zavro
