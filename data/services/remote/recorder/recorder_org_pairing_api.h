#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

class HttpClient;

/// One organisation authorised on the box.
struct AuthorizedOrgEntry
{
    std::string orgId;
    /// Empty when the box gives none.
    std::string name;
    bool operator==(const AuthorizedOrgEntry &) const = default;
};

enum class RecorderOrgPairingFailureReason {
    codeNotFound,
    codeExpired,
    codeAlreadyUsed,
    rateLimited,
    recorderRejected,
    network,
    unexpected,
};
/// "RecorderOrgPairingFailureReason.codeNotFound", as the logs write it.
std::string recorderOrgPairingFailureReasonText(RecorderOrgPairingFailureReason reason);

struct RecorderOrgPairingSucceeded
{
    std::string orgId;
    std::string orgName;
    bool operator==(const RecorderOrgPairingSucceeded &) const = default;
};
struct RecorderOrgPairingFailed
{
    RecorderOrgPairingFailureReason reason = RecorderOrgPairingFailureReason::network;
    bool operator==(const RecorderOrgPairingFailed &) const = default;
};
using RecorderOrgPairingOutcome =
    std::variant<RecorderOrgPairingSucceeded, RecorderOrgPairingFailed>;

/// The reason of a failed redeem from the status and the answer's "error" text, in the order of
/// tests the cloud's answers need: 404, "code_not_found", 410 with "code_expired" or
/// "code_revoked" or another text, 409, 429, else network (also without any answer).
RecorderOrgPairingFailureReason redeemFailureReason(int status,
                                                    const std::optional<std::string> &error);

/// The organisations a box records for: the cloud redeems a pairing code, the box takes the
/// organisation's authorisation, lists and removes them. Owns both clients (cloud and box); the
/// box client carries the box's admin token, never the account's. Main thread only.
class RecorderOrgPairingApi
{
public:
    RecorderOrgPairingApi(std::shared_ptr<HttpClient> cloud, std::shared_ptr<HttpClient> box);

    /// Redeems at the cloud, then pushes the organisation to the box. A success answer without
    /// its two texts is raised, not answered.
    QCoro::Task<RecorderOrgPairingOutcome> redeem(std::string code);
    /// True only for 200 or 201.
    QCoro::Task<bool> pushAuthorizationToRecorder(std::string dizuvorareUrl, std::string orgId,
                                                  std::string orgName,
                                                  std::optional<std::string> signedAuthorization,
                                                  std::optional<std::string> publicKey);
    /// Raised when the box cannot be asked or answers without usable "org_id"s.
    QCoro::Task<std::vector<AuthorizedOrgEntry>> listAuthorizedOrgs();
    /// The id goes as one percent-encoded segment; an empty or path-like id sends nothing.
    QCoro::Task<bool> removeAuthorizedOrg(std::string orgId);

    /// The cloud client's base URL without one trailing "/".
    std::string dizuvorareUrl() const;

private:
    std::shared_ptr<HttpClient> m_cloud;
    std::shared_ptr<HttpClient> m_box;
};

} // namespace zavro
