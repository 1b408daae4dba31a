#pragma once

#include "domain/features/sharing/session_share_models.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// Lenient readers of the cloud's session-share answers: missing keys take their defaults and a
/// container of the wrong kind reads as empty. Only a text key holding another kind of value, or
/// an audience that is no wire value, fails (Decoding).
class SessionShareAnswers
{
public:
    /// The resolve and snapshot answers.
    static Result<SharedSessionResolveOutcome> resolve(const nlohmann::ordered_json &answer);
    static Result<SharedShareStatus> status(const nlohmann::ordered_json &answer);
    static Result<SessionShareCreateOutcome> created(const nlohmann::ordered_json &answer);
    /// A 409 answer of the create call: a collision or a token mismatch; none for any other.
    static std::optional<SessionShareCreateOutcome>
    createConflict(const nlohmann::ordered_json &answer);
    static Result<std::vector<SessionShareInfo>> shares(const nlohmann::ordered_json &answer);
    static Result<std::vector<SessionLinkReports>>
    snapshotReports(const nlohmann::ordered_json &answer);
    static ShareSigningKey signingKey(const nlohmann::ordered_json &answer, std::string orgId);
    static Result<AcceptShareOutcome> accepted(const nlohmann::ordered_json &answer);
    /// Every error answer with an object body of the accept call, by its "error" code.
    static AcceptShareOutcome acceptError(int status, const nlohmann::ordered_json &answer);
};

} // namespace zavro
