#pragma once

#include "domain/features/inbox/session_metadata.h"
#include "domain/features/sharing/imported_session.h"

#include "core/result/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace zavro {

struct DbImportedSession;
struct DbSavedSharedScene;

/// The inbox rows' JSON columns and their conversion into the inbox's values. Reads are lenient
/// where a row can still be shown (missing members take their defaults, unknown statuses read as
/// the enumeration's default, items that are no objects are skipped, events without a type or a
/// readable time are dropped) and fail (Decoding) where the row is broken: a column that is not
/// an array, or a text member holding another JSON type.
class InboxStoredForms
{
public:
    /// One object per shared video; a video without start time starts at the Unix epoch, the
    /// duration is rounded to whole seconds.
    static std::string videosFromShare(const std::vector<SharedSessionVideo> &videos);
    static std::string videosFromMetadata(const std::vector<SessionMetadataVideo> &videos);
    static std::string eventsJson(const std::vector<ImportedSessionEvent> &events);

    /// Blank text reads as no videos.
    static Result<std::vector<ImportedSessionVideo>> readVideos(std::string_view text);
    static Result<std::vector<ImportedSessionEvent>> readEvents(std::string_view text);

    static Result<ImportedSession> fromRow(const DbImportedSession &row);
    static InboxScene sceneFromRow(const DbSavedSharedScene &row);
};

} // namespace zavro
