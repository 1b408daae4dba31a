#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

/// What a scene's short link is made of: its video and the span in seconds, whole milliseconds.
struct ShareScenePayload
{
    std::string sessionId;
    std::string videoId;
    double startSeconds = 0;
    double durationSeconds = 0;
    std::optional<std::string> organisationId;
    std::optional<std::string> entityId;
    std::optional<std::string> title;
    std::optional<std::string> sharerName;
    std::optional<std::string> thumbnailUrl;

    bool operator==(const ShareScenePayload &) const = default;
};

/// Makes a scene's short link; implemented by the sharing feature. Main thread only.
class CreateShareLinkUseCase
{
public:
    virtual ~CreateShareLinkUseCase() = default;
    /// The short URL.
    virtual QCoro::Task<Result<std::string>> call(ShareScenePayload payload) = 0;
};

} // namespace zavro
