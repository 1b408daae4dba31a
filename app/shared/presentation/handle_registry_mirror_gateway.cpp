/*
 * Lends the mirror leases on playback handles and keeps each lease object under its id until it is
 * given back. A caller first turns a URL into a handle with identityForUrl, then passes that
 * handle to acquireMirror and later returns the lease id to release. Leases still in the map at
 * destruction go back to the registry.
 */
#include "app/shared/presentation/handle_registry_mirror_gateway.h"

#include "data/services/media_server/playback_handle_registry.h"

#include <QHostAddress>
#include <QUrl>

#include <stdexcept>

namespace zavro {

HandleRegistryMirrorGateway::HandleRegistryMirrorGateway(PlaybackHandleRegistry &registry)
    : m_registry(registry)
{}

HandleRegistryMirrorGateway::~HandleRegistryMirrorGateway()
{
    for (const auto &[id, lease] : m_leases)
        m_registry.release(lease);
}

std::optional<std::string> HandleRegistryMirrorGateway::identityForUrl(const std::string &url) const
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QStringLiteral("http") ||
        !QHostAddress(parsed.host()).isLoopback())
        return std::nullopt;
    // The leading slash yields an empty first segment, so "/playback/v1/abc/video" splits into
    // five parts with the handle at index 3 and the track at index 4.
    const auto segments = parsed.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
    // "", "playback", "v1", handle, track, ...
    if (segments.size() < 5 || !segments[0].isEmpty() ||
        segments[1] != QStringLiteral("playback") || segments[2] != QStringLiteral("v1"))
        return std::nullopt;
    const auto handle = segments[3].toStdString();
    if (!m_registry.resolve(handle, segments[4].toStdString()))
        return std::nullopt;
    return handle;
}

Result<std::string> HandleRegistryMirrorGateway::acquireMirror(const std::string &handleId)
{
    try {
        auto lease = m_registry.acquire(handleId, PlaybackHandleConsumer::PresentationMirror);
        // Copied before the move below, which leaves lease empty.
        auto id = lease->id;
        m_leases[id] = std::move(lease);
        return id;
    } catch (const std::exception &e) {
        // The registry reports refusal by throwing; callers get a Failure instead.
        return Failure::notAvailable("playback handle", e.what());
    }
}

void HandleRegistryMirrorGateway::release(const std::string &leaseId)
{
    const auto it = m_leases.find(leaseId);
    if (it == m_leases.end())
        return;
    auto lease = std::move(it->second);
    m_leases.erase(it);
    m_registry.release(lease);
}

} // namespace zavro
