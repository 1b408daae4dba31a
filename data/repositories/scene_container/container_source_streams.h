#pragma once

#include "domain/models/scene_container/container_header.h"
#include "domain/models/scene_container/container_scene.h"
#include "domain/models/session/video_v2.h"

#include "crdt/document/crdt_document.h"

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "core/stream/stream_combinators.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class CrdtMaterializer;

/// A stream that hands `value` to each listener and then ends.
template <typename T> Stream<T> singleValue(T value)
{
    return startWith(Stream<T>(), std::move(value));
}

/// What a source answers for a reference of a kind it does not serve.
Stream<Result<std::vector<ContainerScene>>> noScenes();
Stream<Result<ContainerHeader>> unsupportedHeader(std::string message);

/// The first playable video of each of `sessions`, by session id. A session whose videos do not
/// read throws its failure, which the stream passes on as an error.
std::map<std::string, std::optional<VideoV2>>
firstVideosBySession(const CrdtMaterializer &materializer,
                     const std::vector<CrdtDocument> &sessions);

/// The undeleted "scene" documents among `scenes` whose session (the parent in the meta) is a key
/// of `videos` and that `keep` accepts, converted in list order with their session's video. A
/// scene document that does not convert is skipped with a warning.
std::vector<ContainerScene> scenesOfSessions(
    const CrdtMaterializer &materializer, const std::vector<CrdtDocument> &scenes,
    const std::map<std::string, std::optional<VideoV2>> &videos,
    const std::function<bool(const CrdtDocument &scene, const std::string &sessionId)> &keep = {});

/// `result`'s value, or its failure thrown for the stream to pass on; a source's `asResults`
/// hands it to its listeners as a failure value.
template <typename T> T valueOrThrow(Result<T> result)
{
    if (!result)
        throw FailureException(result.failure());
    return std::move(result).value();
}

} // namespace zavro
