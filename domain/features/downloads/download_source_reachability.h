#pragma once

#include "core/log/zavro_logger.h"
#include "domain/models/session/media.h"

#include <optional>
#include <string>
#include <vector>

namespace zavro {

struct OnlineState;

/// What an online state changed for the download sources.
struct SourceReachabilityChange
{
    /// The box connection or the cloud flag changed.
    bool flagChanged = false;
    bool recorderCameBack = false;
    /// The online state's own probe reaches the cloud again.
    bool serverCameBack = false;
};

/// Whether the box and the cloud can be asked for downloads, as the online state last said. A
/// source counts only on its own origin: the connected box's, or one of the configured cloud
/// origins. Unreachable until the first online state; main thread only.
class DownloadSourceReachability
{
public:
    /// `cloudOrigins` as configured; any that is no http(s) URL is left out.
    explicit DownloadSourceReachability(const std::vector<std::string> &cloudOrigins);

    /// Takes the flags and the box's origin of `online`, logging each flag that changed.
    SourceReachabilityChange update(const OnlineState &online);
    bool recorderConnected() const { return m_recorderConnected; }
    /// With a network the cloud counts as reachable even while its own probe says otherwise.
    bool serverSourceReachable() const { return m_serverSourceReachable; }
    bool isSourceConnected(MediaSource source) const;
    /// Connected, and an http(s) URL on the connected box's origin or a cloud origin.
    bool isSourceReachable(const RemoteUrl &source) const;
    bool isAnySourceAvailable(const std::vector<RemoteUrl> &sources) const;
    /// "scheme://host[:port]" of an http or https URL, lower-cased; none for anything else.
    static std::optional<std::string> originOf(const std::string &url);

private:
    friend struct SessionDownloadEngineProbe;

    std::vector<std::string> m_cloudOrigins;
    bool m_recorderConnected = false;
    bool m_serverSourceReachable = false;
    bool m_lastServerReachable = false;
    /// "http://host:port" of the connected box; none while none is connected.
    std::optional<std::string> m_recorderOrigin;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
