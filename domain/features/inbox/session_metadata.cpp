#include "domain/features/inbox/session_metadata.h"

#include "domain/models/value_text.h"

#include <array>
#include <utility>

namespace zavro {

namespace {

constexpr std::array<std::pair<SessionMetadataVideoStatus, const char *>, 4> statusTexts{{
    {SessionMetadataVideoStatus::Uploaded, "uploaded"},
    {SessionMetadataVideoStatus::Live, "live"},
    {SessionMetadataVideoStatus::Pending, "pending"},
    {SessionMetadataVideoStatus::Blocked, "blocked"},
}};

std::string entityText(const std::optional<SessionMetadataEntityRef> &entity)
{
    return optionalText(entity, [](const SessionMetadataEntityRef &ref) {
        return ValueText("SessionMetadataEntityRef")
            .field("id", ref.id)
            .field("name", ref.name)
            .str();
    });
}

} // namespace

const char *sessionMetadataVideoStatusWire(SessionMetadataVideoStatus status)
{
    for (const auto &[value, text] : statusTexts) {
        if (value == status)
            return text;
    }
    return "pending";
}

SessionMetadataVideoStatus sessionMetadataVideoStatusFromWire(std::string_view text)
{
    for (const auto &[value, wire] : statusTexts) {
        if (text == wire)
            return value;
    }
    return SessionMetadataVideoStatus::Pending;
}

std::string SessionMetadata::toString() const
{
    std::string videoList = "[";
    for (const auto &video : videos) {
        if (videoList.size() > 1)
            videoList += ", ";
        videoList += ValueText("SessionMetadataVideo")
                         .field("id", video.id)
                         .field("cameraName", video.cameraName)
                         .field("startedAt", valueText(video.startedAt))
                         .field("duration", valueText(video.duration))
                         .field("status", sessionMetadataVideoStatusWire(video.status))
                         .field("hlsUrl", valueText(video.hlsUrl))
                         .field("metadataUrl", valueText(video.metadataUrl))
                         .str();
    }
    videoList += "]";
    return ValueText("SessionMetadata")
        .field("version", valueText(version))
        .field("sessionId", sessionId)
        .field("sessionName", sessionName)
        .field("date", valueText(date))
        .field("sport", sport)
        .field("videos", videoList)
        .field("updatedAt", valueText(updatedAt))
        .field("recorderId", recorderId)
        .field("homeEntity", entityText(homeEntity))
        .field("awayEntity", entityText(awayEntity))
        .str();
}

} // namespace zavro
