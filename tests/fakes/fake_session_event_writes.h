#pragma once

#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/controller/session_event_writes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace zavro::test {

/// A write that fails the test when called.
template <typename Request>
std::function<QCoro::Task<Result<void>>(Request)> unexpectedSessionEventWrite(const char *write)
{
    return [write](Request) -> QCoro::Task<Result<void>> {
        ADD_FAILURE() << "unexpected write: " << write;
        co_return Failure::unknown(std::string("unexpected ") + write);
    };
}

/// The scene and event writes of a session's editing as a test scripts them: each runs its
/// `on…` function, and every one fails the test until the test sets the writes it expects.
class ScriptedSessionEventWrites final : public SessionEventWrites
{
public:
    std::function<QCoro::Task<Result<void>>(CreateSceneRequest)> onCreateScene =
        unexpectedSessionEventWrite<CreateSceneRequest>("createScene");
    std::function<QCoro::Task<Result<void>>(UpdateSceneTimeRequest)> onUpdateSceneTime =
        unexpectedSessionEventWrite<UpdateSceneTimeRequest>("updateSceneTime");
    std::function<QCoro::Task<Result<void>>(UpdateSceneNameRequest)> onUpdateSceneName =
        unexpectedSessionEventWrite<UpdateSceneNameRequest>("updateSceneName");
    std::function<QCoro::Task<Result<void>>(UpdateSceneTagsRequest)> onUpdateSceneTags =
        unexpectedSessionEventWrite<UpdateSceneTagsRequest>("updateSceneTags");
    std::function<QCoro::Task<Result<void>>(DeleteEventRequest)> onDeleteEvent =
        unexpectedSessionEventWrite<DeleteEventRequest>("deleteEvent");

    QCoro::Task<Result<void>> createScene(CreateSceneRequest r) override
    {
        return onCreateScene(std::move(r));
    }
    QCoro::Task<Result<void>> updateSceneTime(UpdateSceneTimeRequest r) override
    {
        return onUpdateSceneTime(std::move(r));
    }
    QCoro::Task<Result<void>> updateSceneName(UpdateSceneNameRequest r) override
    {
        return onUpdateSceneName(std::move(r));
    }
    QCoro::Task<Result<void>> updateSceneTags(UpdateSceneTagsRequest r) override
    {
        return onUpdateSceneTags(std::move(r));
    }
    QCoro::Task<Result<void>> deleteEvent(DeleteEventRequest r) override
    {
        return onDeleteEvent(std::move(r));
    }
};

/// The services of a session's editing over `writes`, without preferences or notices.
inline SessionEventModificationServices
sessionEventServicesOver(std::shared_ptr<SessionEventWrites> writes)
{
    SessionEventModificationServices services;
    services.writes = std::move(writes);
    return services;
}

/// Every write fails the test when called.
inline SessionEventModificationServices unexpectedSessionEventWrites()
{
    return sessionEventServicesOver(std::make_shared<ScriptedSessionEventWrites>());
}

} // namespace zavro::test
