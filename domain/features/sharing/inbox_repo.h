#pragma once

#include "domain/features/sharing/imported_session.h"

#include "core/stream/stream.h"

#include <optional>
#include <string>

namespace zavro {

/// What others shared with the user: saved scenes and imported sessions.
class InboxRepo
{
public:
    virtual ~InboxRepo() = default;

    /// The imported session with that session id, live; none while the inbox holds no such
    /// session.
    virtual Stream<std::optional<ImportedSession>> watchImportedSession(std::string sessionId) = 0;
};

} // namespace zavro
