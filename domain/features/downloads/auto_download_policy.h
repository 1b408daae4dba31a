#pragma once

#include "core/stream/stream.h"

namespace zavro {

/// Whether live sessions are downloaded automatically.
class AutoDownloadPolicy
{
public:
    virtual ~AutoDownloadPolicy() = default;
    virtual bool isEnabled() const = 0;
    /// The current answer first, then only its changes.
    virtual Stream<bool> isEnabledStream() = 0;
};

} // namespace zavro
