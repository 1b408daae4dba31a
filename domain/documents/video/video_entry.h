#pragma once

#include "domain/models/session/video_v2.h"

#include "crdt/json/json_value.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace zavro {

class CrdtDocument;

/// The keys of a video: one element map of its session's add-only set of videos.
struct VideoKeys
{
    /// The session's add-only set that holds its videos.
    static constexpr std::string_view sessionSet = "videos";
    static constexpr std::string_view id = "id";
    static constexpr std::string_view cameraId = "cameraId";
    static constexpr std::string_view cameraName = "cameraName";
    static constexpr std::string_view startedAt = "startedAt";
    static constexpr std::string_view durationMs = "durationMs";
    static constexpr std::string_view storageState = "storageState";
    static constexpr std::string_view localUrl = "localUrl";
    static constexpr std::string_view thumbnailStage = "thumbnailStage";
    static constexpr std::string_view thumbnailUrl = "thumbnailUrl";
    static constexpr std::string_view continuationOf = "continuationOf";
    static constexpr std::string_view gapMs = "gapMs";
    static constexpr std::string_view gapReason = "gapReason";
    static constexpr std::string_view rotation = "rotation";
    static constexpr std::string_view width = "width";
    static constexpr std::string_view height = "height";
    static constexpr std::string_view recorderNodeId = "recorderNodeId";
    static constexpr std::string_view timelineScale = "timelineScale";
    static constexpr std::string_view timelineStatus = "timelineStatus";
    static constexpr std::string_view timelineSource = "timelineSource";
    static constexpr std::string_view timelineConfidence = "timelineConfidence";
    static constexpr std::string_view previewTimeline = "previewTimeline";
    /// The storage state of a video whose media is gone everywhere.
    static constexpr std::string_view purged = "purged";
};

/// The typed reads of the videos of a session document. Videos are written by the recorder and
/// the cloud, never by this device.
class VideoEntry
{
public:
    /// One element map; `log` hears of values that are ignored (a scale of 0 or below).
    static Result<VideoV2> read(const nlohmann::ordered_json &entry, const ZavroLogger &log);
    /// The element maps of the session's videos in entry order; elements that are not maps are
    /// skipped.
    static std::vector<JsonValue> entriesOf(const CrdtDocument &session);
    /// The first video with an id and a usable time line that is not purged.
    static Result<std::optional<VideoV2>> firstOf(const CrdtDocument &session,
                                                  const ZavroLogger &log);
    /// The videos with a usable time line that are not purged.
    static Result<std::vector<VideoV2>> usableOf(const CrdtDocument &session,
                                                 const ZavroLogger &log);
    static std::set<std::string> purgedIdsOf(const CrdtDocument &session);
};

} // namespace zavro
