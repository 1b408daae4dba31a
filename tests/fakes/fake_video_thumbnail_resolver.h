/*
 * Answers thumbnail lookups from a map keyed by video id, with an id it does not hold giving
 * nullopt.
 */
#pragma once

#include "domain/features/account/video_thumbnail_resolver.h"

#include <map>
#include <string>

namespace zavro {

/// Thumbnails the test hands out by video id; publishing one grows the generation.
class FakeVideoThumbnailResolver : public VideoThumbnailResolver
{
public:
    Stream<std::int64_t> generation() override { return m_generation.stream(); }
    std::optional<std::string> resolve(const VideoV2 &video) override
    {
        if (const auto it = thumbnails.find(video.id); it != thumbnails.end())
            return it->second;
        return std::nullopt;
    }
    void publish(const std::string &videoId, std::string url)
    {
        // The url is stored before the generation grows, so a listener that resolves on hearing
        // the new number already finds it. Writing to `thumbnails` directly leaves the generation
        // as it was.
        thumbnails[videoId] = std::move(url);
        m_generation.add(m_generation.value() + 1);
    }
    std::map<std::string, std::string> thumbnails;

private:
    BehaviorSubject<std::int64_t> m_generation{0};
};

} // namespace zavro
