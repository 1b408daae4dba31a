#pragma once

#include "domain/features/box/recorder_health.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

struct BoxRepoDeps;

/// The admin tokens of the box link, in the deps' token store under the id of the box each was
/// entered for, and handed out for that box only. An admin sign-in pins the box in the trust
/// store (with the network fingerprint of the moment) only when the box takes the token on its
/// admin API and was reached at a numeric address; a pin that fails is only logged. Before a
/// connection uses a stored token the box is asked about it: a token it refuses is removed, one
/// it cannot be asked about in time is kept. Without a token check nothing is pinned and every
/// stored token is kept. Main thread only; owned by the box repository, whose deps it reads and
/// which keeps itself alive while it awaits these.
class BoxAdminTokens final
{
public:
    explicit BoxAdminTokens(const BoxRepoDeps &deps);
    BoxAdminTokens(const BoxAdminTokens &) = delete;
    BoxAdminTokens &operator=(const BoxAdminTokens &) = delete;

    /// Stores the token for the box and pins the box when it takes the token; fails only when
    /// the token could not be stored.
    QCoro::Task<Result<void>> signIn(std::string adminToken, std::string recorderId,
                                     std::string recorderBaseUrl);
    /// The token a connection to the box of `health` may use: none without one, for a health
    /// without box id, or once the box refused it; a failure when the store fails.
    QCoro::Task<Result<std::optional<std::string>>> validated(RecorderHealth health);

private:
    const BoxRepoDeps &m_deps;
    ZavroLogger m_logger{"BoxRepo"};
};

} // namespace zavro
