#pragma once

#include "data/services/remote/recorder/recorder_setup_api.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

class TimerSource;

enum class DirectPairFailureReason {
    forbidden,
    recorderUnknown,
    validation,
    rateLimited,
    network,
    /// The box accepted none of the authorisations.
    recorderRejected,
};
/// "DirectPairFailureReason.forbidden", as the logs write it.
std::string directPairFailureReasonText(DirectPairFailureReason reason);

struct DirectPairSucceeded
{
    bool operator==(const DirectPairSucceeded &) const = default;
};
struct DirectPairFailed
{
    DirectPairFailureReason reason = DirectPairFailureReason::network;
    std::vector<std::string> failedOrgs;
    bool operator==(const DirectPairFailed &) const = default;
};
using DirectPairOutcome = std::variant<DirectPairSucceeded, DirectPairFailed>;

struct RecorderDirectPairDeps
{
    /// The cloud API the pairing is asked of.
    std::string cloudBaseUrl;
    /// The admin token stored for a box, if any: the box client sends that one, never the
    /// account's token.
    std::function<QCoro::Task<std::optional<std::string>>(std::string recorderId)> boxToken;
    std::shared_ptr<TimerSource> timers;
};

/// Pairs a box directly with organisations: the cloud signs one authorisation per organisation,
/// each goes to the box in turn, and the cloud is told which the box accepted. One per wizard.
class RecorderDirectPairCoordinator
{
public:
    explicit RecorderDirectPairCoordinator(RecorderDirectPairDeps deps);
    virtual ~RecorderDirectPairCoordinator() = default;

    /// Raises what the clients raise (an unusable cloud answer).
    virtual QCoro::Task<DirectPairOutcome> pair(std::string accessToken, std::string nodeId,
                                                std::vector<std::string> orgIds,
                                                std::string boxBaseUrl);

private:
    RecorderDirectPairDeps m_deps;
};

} // namespace zavro
