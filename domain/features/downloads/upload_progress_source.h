#pragma once

#include "core/stream/stream.h"
#include "domain/features/downloads/upload_progress.h"

#include <optional>
#include <string>

namespace zavro {

/// Where the views read a session's upload figure from without knowing who feeds it. Main thread
/// only.
class UploadProgressSource
{
public:
    virtual ~UploadProgressSource() = default;
    /// The session's best progress now and after every change, equal values in a row dropped;
    /// none while the session has no progress.
    virtual Stream<std::optional<UploadProgress>>
    watchSession(const std::string &sessionId) const = 0;
};

} // namespace zavro
