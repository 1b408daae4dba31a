/*
 * Submits a new session action or the annulment of an existing one and publishes the progress as
 * states. Both submissions follow the same path: Submitting is set first, the use case is awaited,
 * and the result becomes Submitted or Failed unless the cubit was closed or destroyed in between.
 * The metadata of a new action is merged from fixed and form values before the write starts.
 */
#include "app/features/sport_engine/controller/operator_control_cubit.h"

#include "core/time/iso_time.h"
#include "domain/features/sessions/use_cases/create_session_action_use_case.h"
#include "domain/features/sessions/use_cases/tombstone_session_action_use_case.h"

#include <nlohmann/json.hpp>

#include <QPointer>

namespace zavro {

using Json = nlohmann::ordered_json;

// Both use cases are kept as references and must outlive the cubit. An empty clock is replaced
// here, so that `submitEmitAction` can call `m_clock` without a check.
OperatorControlCubit::OperatorControlCubit(CreateSessionActionUseCase &create, std::string ownerId,
                                           std::string sessionId,
                                           TombstoneSessionActionUseCase &tombstone,
                                           WallClock clock, QObject *parent)
    : Cubit(OperatorControlIdle{}, parent), m_create(create), m_tombstone(tombstone),
      m_ownerId(std::move(ownerId)), m_sessionId(std::move(sessionId)),
      m_clock(clock ? std::move(clock) : WallClock([] { return std::chrono::system_clock::now(); }))
{}

OperatorControlCubit::~OperatorControlCubit() = default;

JsonValue OperatorControlCubit::mergedMetadata(const std::optional<JsonValue> &fixedMetadata,
                                               const OperatorFormValues &formValues)
{
    // Fixed metadata that is absent or not an object counts as empty, so the result is an object
    // in either case.
    Json metadata = Json::object();
    if (fixedMetadata && fixedMetadata->get().is_object())
        metadata = fixedMetadata->get();
    // The fixed metadata {"half":1,"side":"a"} with the form values half = 2 and note = none gives
    // {"half":2,"side":"a","note":null}. If the form lists a key twice, the later value wins.
    for (const auto &[key, value] : formValues) {
        Json json = std::visit(
            [](const auto &v) -> Json {
                using V = std::decay_t<decltype(v)>;
                // A form field without a value is written as an explicit null instead of being
                // left out.
                if constexpr (std::is_same_v<V, std::monostate>)
                    return nullptr;
                else if constexpr (std::is_same_v<V, JsonValue>)
                    return v.get();
                else
                    return formatIsoTimeUtc(v);
            },
            value);
        metadata[key] = std::move(json); // a fixed key keeps its position
    }
    return JsonValue{std::move(metadata)};
}

QCoro::Task<> OperatorControlCubit::submitEmitAction(std::string eventType,
                                                     std::optional<JsonValue> fixedMetadata,
                                                     OperatorFormValues formValues)
{
    // The cubit can be destroyed while this coroutine is suspended. The guard lives in the
    // coroutine frame, so it can still be tested after the await.
    QPointer self(this);
    setState(OperatorControlSubmitting{});
    CreateSessionActionRequest request;
    request.sessionId = m_sessionId;
    request.eventType = std::move(eventType);
    request.ownerId = m_ownerId;
    // The clock is read before the await, so the time the write takes does not shift the action's
    // timestamp.
    request.timestamp = m_clock();
    request.metadata = mergedMetadata(fixedMetadata, formValues);
    // The use case outlives the cubit (a service of the locator): the write completes even when
    // the sheet was dismissed meanwhile.
    auto creating = m_create.call(std::move(request));
    auto created = co_await std::move(creating);
    // No member may be touched before this test, and `self` must come first because `isClosed`
    // needs a living object. A failure that arrives after closing is neither logged nor shown as a
    // state.
    if (!self || isClosed())
        co_return;
    if (!created) {
        logger().warning("emit_action submit failed: " + created.failure().message().value_or(""));
        setState(OperatorControlFailed{created.failure()});
        co_return;
    }
    setState(OperatorControlSubmitted{std::move(created).value()});
}

QCoro::Task<> OperatorControlCubit::submitTombstone(std::optional<std::string> operatorNote,
                                                    std::string sessionActionId)
{
    QPointer self(this);
    setState(OperatorControlSubmitting{});
    TombstoneSessionActionRequest request{std::move(sessionActionId), std::move(operatorNote)};
    auto annulling = m_tombstone.call(std::move(request));
    auto annulled = co_await std::move(annulling);
    // The same rule as in `submitEmitAction`: the annulment may have been written, but a closed or
    // destroyed cubit no longer reports it.
    if (!self || isClosed())
        co_return;
    if (!annulled) {
        logger().warning("tombstone submit failed: " + annulled.failure().message().value_or(""));
        setState(OperatorControlFailed{annulled.failure()});
        co_return;
    }
    setState(OperatorControlSubmitted{std::nullopt});
}

} // namespace zavro

#include "moc_operator_control_cubit.cpp"
