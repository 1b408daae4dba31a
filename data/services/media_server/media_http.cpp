#include "data/services/media_server/media_http.h"

#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace zavro {

Result<nlohmann::ordered_json> decodeSourceHeader(std::string_view text)
{
    // A source list is an object of descriptors with one map of playlists each, three levels;
    // the rest leaves room for fields we ignore. The request head is already capped at 32 KB.
    JsonLimits limits;
    limits.maxDepth = 16;
    limits.maxBytes = 64 * 1024;
    limits.maxObjectKeys = 1024;
    return BoundedJson::parse(text, limits);
}

} // namespace zavro
