#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

class HttpClient;
class TimerSource;

/// Links a newly set-up box to the account's organisation by the link code the box shows, at the
/// recorder cloud (not the cloud API). Main thread only; one per process.
class RecorderSetupApi
{
public:
    /// `baseUrl`: the recorder cloud; every phase is bounded to 10 s.
    explicit RecorderSetupApi(std::string baseUrl, std::shared_ptr<TimerSource> timers = {});
    virtual ~RecorderSetupApi() = default;

    /// Never throws. 422 is an Unknown failure "Ungültiger oder abgelaufener Verknüpfungscode."
    /// (in every language), another HTTP or transport failure a Network one; an empty recorder id
    /// sends nothing.
    virtual QCoro::Task<Result<void>> linkOrg(std::string accessToken, std::string linkCode,
                                              std::string recorderId);

private:
    std::string m_baseUrl;
    std::shared_ptr<TimerSource> m_timers;
};

/// The signed authorisation of one organisation, handed to the box unchanged.
struct RecorderDirectPairOrgData
{
    std::string orgId;
    std::string orgName;
    std::string dizuvorareUrl;
    std::string publicKey;
    std::string signedAuthorization;
    bool operator==(const RecorderDirectPairOrgData &) const = default;
};

enum class RecorderDirectPairFailureReason {
    forbidden,
    recorderUnknown,
    validation,
    rateLimited,
    network
};

struct RecorderDirectPairOk
{
    std::vector<RecorderDirectPairOrgData> orgs;
    bool operator==(const RecorderDirectPairOk &) const = default;
};
struct RecorderDirectPairFailed
{
    RecorderDirectPairFailureReason reason = RecorderDirectPairFailureReason::network;
    std::vector<std::string> failedOrgs;
    bool operator==(const RecorderDirectPairFailed &) const = default;
};
using RecorderDirectPairResult = std::variant<RecorderDirectPairOk, RecorderDirectPairFailed>;

/// The reason from a failed direct-pair request's status and "error": 403 "forbidden", 404, 422,
/// 429, anything else network.
RecorderDirectPairFailureReason directPairFailureReason(int status,
                                                        const std::optional<std::string> &error);

/// The cloud's direct pairing: signed authorisations per organisation, then the confirmation of
/// those the box accepted. The client carries the account's bearer. Main thread only.
class RecorderDirectPairApi
{
public:
    explicit RecorderDirectPairApi(std::shared_ptr<HttpClient> client);

    /// HTTP and transport failures are answered as `RecorderDirectPairFailed`; an organisation
    /// entry missing a member is raised.
    QCoro::Task<RecorderDirectPairResult> requestPairing(std::string nodeId,
                                                         std::vector<std::string> orgIds);
    QCoro::Task<RecorderDirectPairResult> confirm(std::string nodeId,
                                                  std::vector<std::string> orgIds);

private:
    QCoro::Task<RecorderDirectPairResult> post(std::string path, std::string nodeId,
                                               std::vector<std::string> orgIds, bool readOrgs);
    std::shared_ptr<HttpClient> m_client;
};

} // namespace zavro
