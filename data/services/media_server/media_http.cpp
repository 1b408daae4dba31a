#include "data/services/media_server/media_http.h"

#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace zavro {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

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

std::optional<std::string> headerValue(const HttpHeaders &headers, std::string_view name)
{
    for (const auto &[key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return std::nullopt;
}

void setHeader(HttpHeaders &headers, const std::string &name, const std::string &value)
{
    removeHeader(headers, name);
    headers.emplace_back(name, value);
}

void removeHeader(HttpHeaders &headers, std::string_view name)
{
    std::erase_if(headers, [&](const auto &header) { return sameName(header.first, name); });
}

} // namespace zavro
