/*
 * Builds the log text of a playback decision, passing each URL through `urlHostText` so that path
 * and query stay out of it.
 */
#include "domain/models/session/session_playback_resolution.h"

#include "domain/models/value_text.h"

#include <QString>
#include <QUrl>

namespace zavro {

std::string urlHostText(const std::optional<std::string> &url)
{
    if (!url)
        return "null";
    const QUrl parsed(QString::fromStdString(*url));
    // Covers an empty text and one without a host, such as a bare path, so the input itself is not
    // echoed.
    if (parsed.host().isEmpty())
        return "<no host>";
    // The encoded form keeps the log in ASCII for international host names.
    std::string text = parsed.host(QUrl::FullyEncoded).toStdString();
    // `QUrl::port` gives -1 when the URL names no port; host "box" with port 8443 becomes
    // "box:8443".
    if (parsed.port() >= 0)
        text += ":" + std::to_string(parsed.port());
    return text;
}

std::string sessionPlaybackResolutionText(const SessionPlaybackResolution &resolution)
{
    // Reduced one by one in their order, so the log still shows the failover sequence.
    std::vector<std::string> failoverHosts;
    for (const auto &url : resolution.failoverUrls)
        failoverHosts.push_back(urlHostText(url));
    return ValueText("SessionPlaybackResolution")
        .field("sessionId", resolution.sessionId)
        .field("mediaId", resolution.mediaId)
        .field("isRecording", valueText(resolution.isRecording))
        .field("recorderReachable", valueText(resolution.recorderReachable))
        .field("hasLocalSnapshot", valueText(resolution.hasLocalSnapshot))
        .field("recorderHlsUrl", urlHostText(resolution.recorderHlsUrl))
        .field("cloudUrl", urlHostText(resolution.cloudUrl))
        .field("mode", sessionPlaybackModeName(resolution.mode))
        .field("selectedUrl", urlHostText(resolution.selectedUrl))
        .field("failoverUrls", valueText(failoverHosts))
        .field("reason", resolution.reason)
        .field("decidedAtMs", valueText(resolution.decidedAtMs))
        .str();
}

} // namespace zavro
