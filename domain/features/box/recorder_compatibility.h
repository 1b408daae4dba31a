#pragma once

#include "domain/features/account/server_auth_session.h"
#include "domain/features/box/recorder_health.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// Why a found box does not suit the signed-in account.
enum class RecorderIncompatibility { ProtocolTooOld, ModeMismatch, NoSharedOrg, ForeignBox };

/// "protocolTooOld", "modeMismatch", "noSharedOrg", "foreignBox": the words of the logs.
std::string_view recorderIncompatibilityName(RecorderIncompatibility reason);

/// Whether the box serves one of the account's organisations, or one of its teams in which the
/// user is team admin, trainer or betreuer. A claim of the health answer: it rates the box, it
/// proves nothing about it.
bool recorderAcceptsSession(const RecorderHealth &health, const ServerAuthSession &session);

/// Rates a found box against the signed-in account. Main thread only.
class SessionRecorderCompatibilityPolicy
{
public:
    using SessionSource = std::function<std::optional<ServerAuthSession>()>;
    /// True when this device holds an admin token for the recorder id.
    using AdministersCheck = std::function<bool(const std::string &recorderId)>;

    SessionRecorderCompatibilityPolicy(int minimumProtocolVersion, SessionSource session,
                                       AdministersCheck administers);

    /// Nothing when the box suits the account.
    std::optional<RecorderIncompatibility> assess(const RecorderHealth &health) const;

private:
    int m_minimumProtocolVersion;
    SessionSource m_session;
    AdministersCheck m_administers;
};

} // namespace zavro
