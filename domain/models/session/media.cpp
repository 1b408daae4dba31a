#include "domain/models/session/media.h"

#include <algorithm>

namespace zavro {

std::string RemoteUrl::rootUrl() const
{
    const auto end = url.find_first_of("?#");
    std::string path = url.substr(0, end);
    const auto scheme = path.find("://");
    const auto pathStart = scheme == std::string::npos ? 0 : path.find('/', scheme + 3);
    if (pathStart == std::string::npos)
        return path + "/";
    const auto lastSlash = path.rfind('/');
    return path.substr(0, std::max(lastSlash, pathStart) + 1);
}

bool Media::requiresRecorder() const
{
    if (!format)
        return true;
    if (format->remoteUrls.empty())
        return false;
    return std::all_of(
        format->remoteUrls.begin(), format->remoteUrls.end(),
        [](const RemoteUrl &remote) { return remote.source == MediaSource::Recorder; });
}

} // namespace zavro
