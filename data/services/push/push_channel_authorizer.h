#pragma once

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class HttpClient;

/// What one authorisation of a channel for a socket came to: the server's answer (an empty
/// object for a public channel), or none, with the refusal to report when there is one to
/// report (a token that could not be had, or a failed or refused request).
struct PushChannelGrant
{
    std::optional<nlohmann::ordered_json> answer;
    bool refused = false;
    /// The status of a refused request; none when the failure carried none.
    std::optional<int> status;
};

/// Has the cloud API authorise one private channel for a socket: the bearer token of the
/// account goes to the authorisation endpoint's origin and nowhere else, as a form post of the
/// socket id and the channel name. No token means no request and nothing to report. It stops
/// between its steps once `gone` says the channel is finished. Failures are logged, never
/// thrown. Main thread only; owned by its push channel.
class PushChannelAuthorizer
{
public:
    PushChannelAuthorizer(std::string authEndpoint, std::string channelName,
                          std::function<QCoro::Task<std::string>()> tokenProvider,
                          bool publicChannel);
    ~PushChannelAuthorizer();
    PushChannelAuthorizer(const PushChannelAuthorizer &) = delete;
    PushChannelAuthorizer &operator=(const PushChannelAuthorizer &) = delete;

    /// The owner must outlive the task.
    QCoro::Task<PushChannelGrant> authorize(std::string socketId, std::function<bool()> gone);

private:
    std::string m_authEndpoint;
    std::string m_channelName;
    std::function<QCoro::Task<std::string>()> m_tokenProvider;
    bool m_publicChannel;
    std::shared_ptr<HttpClient> m_http;
    ZavroLogger m_log{"PushChannelAuthorizer"};
};

} // namespace zavro
