#pragma once

#include "core/stream/stream.h"

#include <string>

namespace zavro {

/// Asks the account session for a fresh access token, with the reason as a code: the account
/// side answers "refused_changes_on_reconnect" after its reconnect and every other code at once.
/// Main thread only; one instance for the process.
class SyncAuthorizationRefreshNotifier
{
public:
    /// A refused change is one the token grants: the token is probably stale.
    static constexpr const char *tokenGrantsRefused = "sync_write_forbidden_while_token_grants";
    /// The cloud is reachable again while the token denies some refused changes.
    static constexpr const char *refusedOnReconnect = "refused_changes_on_reconnect";

    ~SyncAuthorizationRefreshNotifier() { m_requests.close(); }

    /// Nothing once closed.
    void request(const std::string &code)
    {
        if (!m_requests.isClosed())
            m_requests.add(code);
    }
    void close() { m_requests.close(); }
    /// Broadcast; a late listener gets only later requests.
    Stream<std::string> requests() const { return m_requests.stream(); }

private:
    StreamController<std::string> m_requests;
};

} // namespace zavro
