/*
 * Passes each switch of a session to the session repository and returns the repository's result
 * unchanged. The requests carry the wanted value and not a toggle, so a repeated call asks for the
 * same state again. A missing session is not looked for here.
 */
#include "domain/features/sessions/use_cases/session_flag_use_cases.h"

#include "domain/features/sessions/repositories/session_repository.h"

namespace zavro {

QCoro::Task<Result<void>>
SetSessionUploadExcludedUseCase::call(SetSessionUploadExcludedRequest request)
{
    co_return co_await m_sessions.setUploadExcluded(std::move(request.sessionId), request.excluded);
}

QCoro::Task<Result<void>> SetSessionPlayerAudioUseCase::call(SetSessionPlayerAudioRequest request)
{
    co_return co_await m_sessions.setPlayerAudioEnabled(std::move(request.sessionId),
                                                        request.enabled);
}

QCoro::Task<Result<void>> SetSessionPlayerAccessUseCase::call(SetSessionPlayerAccessRequest request)
{
    co_return co_await m_sessions.setPlayerAccess(std::move(request.sessionId), request.released);
}

} // namespace zavro
