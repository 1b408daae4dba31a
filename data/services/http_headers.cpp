#include "data/services/http_headers.h"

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

std::optional<std::string> headerValue(const HttpHeaders &headers, std::string_view name)
{
    for (const auto &[key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return std::nullopt;
}

void setHeader(HttpHeaders &headers, std::string_view name, std::string value)
{
    auto it = std::find_if(headers.begin(), headers.end(),
                           [&](const auto &header) { return sameName(header.first, name); });
    if (it == headers.end()) {
        headers.emplace_back(std::string{name}, std::move(value));
        return;
    }
    it->second = std::move(value);
    headers.erase(std::remove_if(std::next(it), headers.end(),
                                 [&](const auto &header) { return sameName(header.first, name); }),
                  headers.end());
}

void removeHeader(HttpHeaders &headers, std::string_view name)
{
    std::erase_if(headers, [&](const auto &header) { return sameName(header.first, name); });
}

} // namespace zavro
