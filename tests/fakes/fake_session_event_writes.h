#pragma once

#include "app/features/session/controller/session_event_modification_bloc.h"
#include "domain/features/sessions/use_cases/create_scene_use_case.h"
#include "domain/features/sessions/use_cases/delete_event_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_name_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_tags_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_time_use_case.h"

#include <gtest/gtest.h>

#include <string>

namespace zavro::test {

/// Every scene and event write of a session's editing, each failing the test when called: a test
/// sets the writes it expects over these.
template <typename Request>
std::function<QCoro::Task<Result<void>>(Request)> unexpectedSessionEventWrite(const char *write)
{
    return [write](Request) -> QCoro::Task<Result<void>> {
        ADD_FAILURE() << "unexpected write: " << write;
        co_return Failure::unknown(std::string("unexpected ") + write);
    };
}

inline SessionEventModificationServices unexpectedSessionEventWrites()
{
    SessionEventModificationServices services;
    services.createScene = unexpectedSessionEventWrite<CreateSceneRequest>("createScene");
    services.updateSceneTime =
        unexpectedSessionEventWrite<UpdateSceneTimeRequest>("updateSceneTime");
    services.updateSceneName =
        unexpectedSessionEventWrite<UpdateSceneNameRequest>("updateSceneName");
    services.updateSceneTags =
        unexpectedSessionEventWrite<UpdateSceneTagsRequest>("updateSceneTags");
    services.deleteEvent = unexpectedSessionEventWrite<DeleteEventRequest>("deleteEvent");
    return services;
}

} // namespace zavro::test
