#pragma once

#include <QCoro/QCoroTask>

#include <string>
#include <variant>

namespace zavro {

/// The playlist body as text.
struct HlsFetchOk
{
    std::string body;
    bool operator==(const HlsFetchOk &) const = default;
};
struct HlsFetchNotFound
{
    bool operator==(const HlsFetchNotFound &) const = default;
};
/// No answer, a time-out, a status other than 2xx and 404, or an answer without body.
struct HlsFetchNetworkError
{
    bool operator==(const HlsFetchNetworkError &) const = default;
};
using HlsFetchResult = std::variant<HlsFetchOk, HlsFetchNotFound, HlsFetchNetworkError>;

/// Fetches the text of one HLS playlist. Main thread only.
class HlsPlaylistFetcher
{
public:
    virtual ~HlsPlaylistFetcher() = default;
    virtual QCoro::Task<HlsFetchResult> fetch(std::string url) = 0;
};

} // namespace zavro
