/*
 * Tells a deleted session apart from other start failures: first by failure kind, then by the
 * conflict's code.
 */
#include "domain/features/box/recording_use_cases.h"

namespace zavro {

bool isRecordingStartSessionDeleted(const Failure &failure)
{
    if (failure.kind() != FailureKind::Conflict)
        return false;
    const auto *details = std::get_if<ConflictDetails>(&failure.details());
    return details && details->code == "session_deleted";
}

} // namespace zavro
