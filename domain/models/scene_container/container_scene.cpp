#include "domain/models/scene_container/container_scene.h"

#include "domain/models/value_text.h"

#include <nlohmann/json.hpp>

namespace zavro {

using Json = nlohmann::ordered_json;

Json containerSceneVideoSourceToJson(const ContainerSceneVideoSource &source)
{
    Json json = Json::object();
    if (const auto *inSession = std::get_if<InSessionVideoSource>(&source)) {
        json["kind"] = "in_session";
        json["session_id"] = inSession->sessionId;
        json["video_id"] = inSession->videoId;
    } else {
        json["kind"] = "external_hls";
        json["hls_url"] = std::get<ExternalHlsVideoSource>(source).hlsUrl;
    }
    return json;
}

Result<ContainerSceneVideoSource> containerSceneVideoSourceFromJson(const Json &json)
{
    const auto text = [&](const char *key) -> std::optional<std::string> {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_string())
            return std::nullopt;
        return it->get<std::string>();
    };
    if (!json.is_object())
        return Failure::decoding("ContainerSceneVideoSource is not an object");
    const auto kindIt = json.find("kind");
    const std::string kind = kindIt == json.end()  ? "null"
                             : kindIt->is_string() ? kindIt->get<std::string>()
                                                   : kindIt->dump();
    if (kind == "in_session") {
        auto sessionId = text("session_id");
        auto videoId = text("video_id");
        if (!sessionId || !videoId)
            return Failure::decoding("InSessionVideoSource needs session_id and video_id");
        return ContainerSceneVideoSource{
            InSessionVideoSource{std::move(*sessionId), std::move(*videoId)}};
    }
    if (kind == "external_hls") {
        auto url = text("hls_url");
        if (!url)
            return Failure::decoding("ExternalHlsVideoSource needs hls_url");
        return ContainerSceneVideoSource{ExternalHlsVideoSource{std::move(*url)}};
    }
    return Failure::decoding("No subclass of ContainerSceneVideoSource for kind " + kind);
}

std::string containerSceneVideoSourceText(const ContainerSceneVideoSource &source)
{
    if (const auto *inSession = std::get_if<InSessionVideoSource>(&source))
        return ValueText("InSessionVideoSource")
            .field("sessionId", inSession->sessionId)
            .field("videoId", inSession->videoId)
            .str();
    return ValueText("ExternalHlsVideoSource")
        .field("hlsUrl", std::get<ExternalHlsVideoSource>(source).hlsUrl)
        .str();
}

std::string ContainerScene::toString() const
{
    return ValueText("ContainerScene")
        .field("id", id)
        .field("title", title)
        .field("videoSource", containerSceneVideoSourceText(videoSource))
        .field("startSeconds", valueText(startSeconds))
        .field("durationSeconds", valueText(durationSeconds))
        .field("createdAt", valueText(createdAt))
        .field("updatedAt", valueText(updatedAt))
        .field("tags", valueText(tags))
        .field("rosterSlotIds", valueText(rosterSlotIds))
        .field("visibility", sceneVisibilityText(visibility))
        .field("isDeleted", valueText(isDeleted))
        .field("thumbnailUrl", valueText(thumbnailUrl))
        .field("notes", valueText(notes))
        .field("rating", optionalText(rating, [](std::int64_t r) { return std::to_string(r); }))
        .field("creatorName", valueText(creatorName))
        .str();
}

} // namespace zavro
