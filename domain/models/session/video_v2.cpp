/*
 * Puts the stage's wire word into the key, so the key follows the stage.
 */
#include "domain/models/session/video_v2.h"

namespace zavro {

std::optional<std::string> VideoV2::thumbnailCacheKey() const
{
    if (!thumbnailStage)
        return std::nullopt;
    return id + ":" + thumbnailStageWire(*thumbnailStage);
}

} // namespace zavro
