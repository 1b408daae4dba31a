#pragma once

#include "domain/features/account/server_auth_session.h"

#include "core/stream/stream.h"

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The account session as streams for the rest of the App. Main thread only; a process-lifetime
/// service. Every stream delivers on the main thread in the order the sessions were published.
class AuthStateRepository
{
public:
    virtual ~AuthStateRepository() = default;

    /// The latest state, read without waiting; none while signed out (and before start-up has
    /// read the stored session).
    virtual std::optional<AuthState> current() const = 0;
    /// Replayed: a new listener first receives the latest state.
    virtual Stream<std::optional<AuthState>> watch() const = 0;
    /// The access token, none when signed out; consecutive equal values are dropped. Derived
    /// from `watch()` unless an implementation has a better source.
    virtual Stream<std::optional<std::string>> watchToken() const;
    /// The user id, none when signed out; consecutive equal values are dropped.
    virtual Stream<std::optional<std::string>> watchUserId() const;
    /// The organisation ids of `authStateOrgIds`; consecutive equal lists are dropped.
    virtual Stream<std::vector<std::string>> watchOrgIds() const;
};

/// The organisation ids the auth-state streams publish: empty when signed out; the org claims'
/// ids sorted ascending when the session has claims; else the one `orgId`, else empty.
std::vector<std::string> authStateOrgIds(const std::optional<AuthState> &state);

/// The three derived streams of an auth-state stream.
Stream<std::optional<std::string>> authTokenStream(Stream<std::optional<AuthState>> states);
Stream<std::optional<std::string>> authUserIdStream(Stream<std::optional<AuthState>> states);
Stream<std::vector<std::string>> authOrgIdsStream(Stream<std::optional<AuthState>> states);

} // namespace zavro
