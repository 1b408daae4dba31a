#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <string>

namespace zavro {

class RecorderTrust;
struct RecorderHealth;
struct ServerAuthSession;

/// What a box said to a stored admin token on its admin API.
enum class AdminTokenCheck { Accepted, Rejected, Unreachable };

/// Asks the box at `recorderBaseUrl` whether it takes `adminToken` (GET /api/admin/info) over a
/// short-lived connection whose WebSocket never opens: a success is `Accepted`, a 401
/// `Rejected`, anything else or no answer within `timeout` `Unreachable`. `loopbackIsLocalNetwork`
/// is the tests' seam for a box on 127.0.0.1.
QCoro::Task<AdminTokenCheck> verifyBoxAdminToken(std::string recorderBaseUrl,
                                                 std::string adminToken,
                                                 std::chrono::milliseconds timeout,
                                                 bool loopbackIsLocalNetwork = false);

/// The account's token for a connection to the box of `health` without admin token, or none.
/// It goes only to a `pro` box that `trust` confirms (set-up, pairing or admin sign-in pinned its
/// id), that accepts the account by its own claims, and that answered at a private numeric
/// address (or loopback through the tests' seam) that is the address it was pinned at: a health
/// answer alone proves nothing, and a host name could resolve anywhere. A community box gets no
/// token either.
std::optional<std::string> boxUserToken(const RecorderHealth &health,
                                        const ServerAuthSession *session,
                                        const RecorderTrust &trust,
                                        bool loopbackIsLocalNetwork = false);

} // namespace zavro
