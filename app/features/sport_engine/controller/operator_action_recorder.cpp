/*
 * Turns one operator event into one submission on a cubit of its own and reports the outcome.
 * `setSession` supplies the ids that later calls use; `record` copies them with the services into
 * a static coroutine, which builds the cubit, waits for it, reads its final state and closes it.
 * `newCubit` hands out a cubit for callers that drive the submission themselves.
 */
#include "app/features/sport_engine/controller/operator_action_recorder.h"

#include "domain/features/sessions/use_cases/create_session_action_use_case.h"
#include "domain/features/sessions/use_cases/tombstone_session_action_use_case.h"

namespace zavro {

OperatorActionRecorder::OperatorActionRecorder(OperatorControlServices services)
    : m_services(std::move(services))
{}

void OperatorActionRecorder::setSession(std::string sessionId, std::string ownerId)
{
    m_sessionId = std::move(sessionId);
    m_ownerId = std::move(ownerId);
}

std::unique_ptr<OperatorControlCubit> OperatorActionRecorder::newCubit() const
{
    // The cubit receives the use cases by reference, so the shared pointers behind them must stay
    // held for as long as it is in use.
    if (!canRecord())
        return nullptr;
    return std::make_unique<OperatorControlCubit>(*m_services.create, m_ownerId, m_sessionId,
                                                  *m_services.tombstone, m_services.clock);
}

QCoro::Task<OperatorControlSubmissionState>
OperatorActionRecorder::record(std::string eventType, std::optional<JsonValue> fixedMetadata,
                               OperatorFormValues formValues) const
{
    // Everything is passed by value to a static function, so a later `setSession` or the end of
    // the recorder does not affect a recording under way.
    return recordWith(m_services, m_sessionId, m_ownerId, std::move(eventType),
                      std::move(fixedMetadata), std::move(formValues));
}

QCoro::Task<OperatorControlSubmissionState> OperatorActionRecorder::recordWith(
    OperatorControlServices services, std::string sessionId, std::string ownerId,
    std::string eventType, std::optional<JsonValue> fixedMetadata, OperatorFormValues formValues)
{
    // `record` does not ask `canRecord` first, so missing use cases are turned into a failed
    // outcome here, before they are dereferenced below.
    if (!services.create || !services.tombstone) {
        const auto failure = Failure::notAvailable("session actions");
        if (services.showFailure)
            services.showFailure(failure);
        co_return OperatorControlSubmissionState(OperatorControlFailed{failure});
    }
    // The use cases are held by `services` for as long as this frame lives.
    OperatorControlCubit cubit(*services.create, std::move(ownerId), std::move(sessionId),
                               *services.tombstone, services.clock);
    auto submitting = cubit.submitEmitAction(std::move(eventType), std::move(fixedMetadata),
                                             std::move(formValues));
    co_await std::move(submitting);
    // The state is copied while the cubit is still open; closing it before the submission finished
    // would have dropped the outcome.
    OperatorControlSubmissionState outcome = cubit.state();
    cubit.close();
    if (const auto *failed = std::get_if<OperatorControlFailed>(&outcome)) {
        if (services.showFailure)
            services.showFailure(failed->failure);
    }
    co_return outcome;
}

} // namespace zavro
