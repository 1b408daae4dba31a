#pragma once

#include "domain/features/box/box_use_cases.h"
#include "tests/fakes/fake_watch_box_recordings_use_case.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro::test {

/// The box link's status, cameras, info, update, stop and forget calls as a test steers them:
/// streams it publishes to, answers it queues. An info or update call without a queued answer
/// fails at once, or with `hold` waits (bounded) until the test queues one, so a test can look
/// at the state in between.
class FakeBoxLink
{
public:
    struct Status final : WatchBoxDiscoveryStatusUseCase
    {
        BehaviorSubject<BoxDiscoveryStatus> subject{BoxDiscoveryUnknown{}};
        Stream<BoxDiscoveryStatus> call() override { return subject.stream(); }
    };
    struct Cameras final : WatchBoxCamerasUseCase
    {
        using Value = Result<std::vector<BoxCamera>>;
        BehaviorSubject<Value> subject{Value(std::vector<BoxCamera>{})};
        Stream<Value> call() override { return subject.stream(); }
    };
    struct Info final : GetBoxInfoUseCase, std::enable_shared_from_this<Info>
    {
        int calls = 0;
        /// Without an answer queued the call waits for one only while `hold` is set.
        bool hold = false;
        std::deque<Result<BoxInfo>> answers;
        QCoro::Task<Result<BoxInfo>> call() override
        {
            const auto self = shared_from_this();
            ++calls;
            for (int turn = 0; turn < 400 && hold && answers.empty(); ++turn)
                co_await QCoro::sleepFor(std::chrono::milliseconds{5});
            if (answers.empty())
                co_return Result<BoxInfo>(Failure::cancelled("no answer queued"));
            auto answer = answers.front();
            answers.pop_front();
            co_return answer;
        }
    };
    struct Update final : StartRecorderUpdateUseCase, std::enable_shared_from_this<Update>
    {
        int calls = 0;
        /// Without an answer queued the call waits for one only while `hold` is set.
        bool hold = false;
        std::deque<Result<void>> answers;
        QCoro::Task<Result<void>> call() override
        {
            const auto self = shared_from_this();
            ++calls;
            for (int turn = 0; turn < 400 && hold && answers.empty(); ++turn)
                co_await QCoro::sleepFor(std::chrono::milliseconds{5});
            if (answers.empty())
                co_return Result<void>(Failure::cancelled("no answer queued"));
            auto answer = answers.front();
            answers.pop_front();
            co_return answer;
        }
    };
    struct Stop final : StopRecordingUseCase
    {
        std::vector<std::string> stops;
        Result<void> answer;
        QCoro::Task<Result<void>> call(std::string recordingId) override
        {
            stops.push_back(recordingId);
            co_await QCoro::sleepFor(std::chrono::milliseconds{1});
            co_return Result<void>(answer);
        }
    };
    struct Forget final : ForgetBoxRecordingUseCase
    {
        std::vector<std::string> forgotten;
        QCoro::Task<Result<void>> call(std::string uuid) override
        {
            forgotten.push_back(uuid);
            co_return Result<void>();
        }
    };

    std::shared_ptr<Status> status = std::make_shared<Status>();
    std::shared_ptr<Cameras> cameras = std::make_shared<Cameras>();
    std::shared_ptr<FakeWatchBoxRecordingsUseCase> recordings =
        std::make_shared<FakeWatchBoxRecordingsUseCase>();
    std::shared_ptr<Info> info = std::make_shared<Info>();
    std::shared_ptr<Update> update = std::make_shared<Update>();
    std::shared_ptr<Stop> stop = std::make_shared<Stop>();
    std::shared_ptr<Forget> forget = std::make_shared<Forget>();

    void connect(std::string recorderId, bool isAdmin = true, std::string baseUrl = {})
    {
        BoxDiscoveryConnected connected;
        connected.recorderId = std::move(recorderId);
        connected.recorderBaseUrl = std::move(baseUrl);
        connected.isAdmin = isAdmin;
        connected.name = "Fake box";
        status->subject.add(connected);
    }
};

} // namespace zavro::test
