#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

class HttpClient;

/// Who contributed storage hours to a box.
struct RecorderStorageSource
{
    /// Empty when the cloud names nobody.
    std::string userName;
    std::int64_t hours = 0;
    bool operator==(const RecorderStorageSource &) const = default;
};

/// A box's cloud storage, booked in hours.
struct RecorderStorageSummary
{
    std::int64_t allocatedHours = 0;
    double usedHours = 0.0;
    /// As the cloud sent it, not parsed; present while the box is in a grace period.
    std::optional<std::string> gracePeriodEndsAt;
    std::vector<RecorderStorageSource> sources;
    bool operator==(const RecorderStorageSummary &) const = default;

    /// Raises on a value of the wrong type; numbers lose their fraction towards zero.
    static RecorderStorageSummary fromJson(const nlohmann::ordered_json &json);
};

enum class RecorderPairingFailureReason {
    codeNotFound,
    codeExpired,
    codeAlreadyUsed,
    unexpected,
    rateLimited,
    network,
};

struct RecorderPairingSucceeded
{
    bool operator==(const RecorderPairingSucceeded &) const = default;
};
struct RecorderPairingFailed
{
    RecorderPairingFailureReason reason = RecorderPairingFailureReason::network;
    bool operator==(const RecorderPairingFailed &) const = default;
};
using RecorderPairingOutcome = std::variant<RecorderPairingSucceeded, RecorderPairingFailed>;

/// The reason of a refused redemption, the first that holds of: 404 or "code_not_found";
/// 410 or "code_expired"; 409 or "code_already_used"; 422 (unexpected); 429 or "rate_limited";
/// else network (also without any answer).
RecorderPairingFailureReason storagePairFailureReason(int status,
                                                      const std::optional<std::string> &error);

/// The cloud's storage of a box: its summary and the redemption of a storage code for it. The
/// requests carry no account token; the only credential is the code. Main thread only.
class RecorderStorageApi
{
public:
    /// `client` has the cloud API as its base URL and bounded connect and receive times.
    explicit RecorderStorageApi(std::shared_ptr<HttpClient> client);

    /// None when the cloud keeps no storage for the box (404 or an empty answer). Raises on any
    /// other failure: another status, no answer, an unreadable summary, an id that is no plain
    /// name.
    QCoro::Task<std::optional<RecorderStorageSummary>> fetchSummary(std::string recorderId);
    /// "recorder_name" goes trimmed, and only when something is left. Raises when a success
    /// body is unreadable or a failure body's "error" is neither text nor null.
    QCoro::Task<RecorderPairingOutcome> pair(std::string code, std::string recorderId,
                                             std::optional<std::string> recorderName);

private:
    std::shared_ptr<HttpClient> m_client;
};

} // namespace zavro
