#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QNetworkReply;
class QUrl;

namespace zavro {

/// Header name and value pairs in the order they are sent or were received. Names compare
/// without regard to case. The media server and the HTTP client share these.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// Header names compare without regard to ASCII case.
bool sameHeaderName(std::string_view a, std::string_view b);
/// The value of the first header called `name` (any case), or none.
std::optional<std::string> headerValue(const HttpHeaders &headers, std::string_view name);
/// Replaces every header called `name` (any case) by one with `value`, in the first one's place,
/// or adds it at the end.
void setHeader(HttpHeaders &headers, std::string_view name, std::string value);
void removeHeader(HttpHeaders &headers, std::string_view name);
/// A received response's headers in arrival order, names lower-cased.
HttpHeaders headersOf(const QNetworkReply &reply);

/// "scheme://host:port" of a URL, lower-cased, with the scheme's default port filled in; empty
/// for a URL without scheme or host.
std::string originOf(const QUrl &url);

} // namespace zavro
