#pragma once

#include "data/services/roster/roster_claim_api.h"

#include "core/log/zavro_logger.h"
#include "domain/features/roster/roster_claim.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zavro {

class HttpClient;

/// Asks the cloud which roster slots the signed-in user is linked to. Nothing is cached or
/// retried. Main thread only.
class MyProfileApi
{
public:
    /// `http` has the API base URL as its own.
    MyProfileApi(RosterTokenProvider tokens, std::shared_ptr<HttpClient> http);

    /// Without a token `notAuthenticated` and no request; 401 `notAuthenticated`, another status
    /// than 200 `unknown`, a transport failure `network`, and a 200 whose body has another shape
    /// `unknown` (logged).
    QCoro::Task<ClaimApiResult<MyRosterSnapshot>> mySlots();

private:
    RosterTokenProvider m_tokens;
    std::shared_ptr<HttpClient> m_http;
    ZavroLogger m_logger{"MyProfileApi"};
};

} // namespace zavro
