/*
 * Tracks whether the box and the cloud can currently serve downloads, and checks single URLs
 * against that. Each online state goes through `update`, which overwrites the stored flags and the
 * box's origin and returns what changed against the previous call. The reachability queries only
 * read that state, first the connection flag of the source's kind, then its origin. Both sides of
 * an origin comparison come out of `originOf`, so a plain string comparison is enough.
 */
#include "domain/features/downloads/download_source_reachability.h"

#include "domain/features/box/zavro_box_state.h"
#include "domain/features/online/online_state.h"

#include <QUrl>

#include <algorithm>

namespace zavro {

DownloadSourceReachability::DownloadSourceReachability(const std::vector<std::string> &cloudOrigins)
{
    for (const auto &configured : cloudOrigins)
        if (auto origin = originOf(configured))
            m_cloudOrigins.push_back(std::move(*origin));
}

SourceReachabilityChange DownloadSourceReachability::update(const OnlineState &online)
{
    SourceReachabilityChange change;
    // With a network the cloud counts as reachable even while its own probe says otherwise: the
    // requests themselves find out, and an outage pauses them.
    const bool serverSource =
        online.network != ConnectivityStatus::Offline || online.serverReachable;
    if (serverSource != m_serverSourceReachable) {
        m_serverSourceReachable = serverSource;
        change.flagChanged = true;
        m_log.info(std::string("Internet reachable (server source): ") +
                   (serverSource ? "true" : "false"));
    }
    // `recorderCameBack` is set only on the step from disconnected to connected; a lost connection
    // sets `flagChanged` alone.
    if (online.recorderReachable != m_recorderConnected) {
        m_recorderConnected = online.recorderReachable;
        change.flagChanged = true;
        change.recorderCameBack = m_recorderConnected;
        m_log.info(std::string("Recorder connection: ") + (m_recorderConnected ? "true" : "false"));
    }
    // Refreshed on every update, since a different box can be connected while the flag stays true.
    m_recorderOrigin.reset();
    if (online.connectedRecorder)
        m_recorderOrigin = originOf(online.connectedRecorder->baseUrl);
    // Follows the probe and not the cloud flag: with the network up throughout, a probe going from
    // false to true sets this while `flagChanged` stays false.
    change.serverCameBack = online.serverReachable && !m_lastServerReachable;
    m_lastServerReachable = online.serverReachable;
    return change;
}

std::optional<std::string> DownloadSourceReachability::originOf(const std::string &text)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const auto scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return std::nullopt;
    auto origin = scheme + "://" + url.host().toLower();
    if (url.port() != -1)
        origin += ":" + QString::number(url.port());
    return origin.toStdString();
}

bool DownloadSourceReachability::isSourceConnected(MediaSource source) const
{
    return source == MediaSource::Recorder ? m_recorderConnected : m_serverSourceReachable;
}

bool DownloadSourceReachability::isSourceReachable(const RemoteUrl &source) const
{
    if (!isSourceConnected(source.source))
        return false;
    const auto origin = originOf(source.url);
    if (!origin)
        return false;
    if (source.source == MediaSource::Recorder)
        return m_recorderOrigin && *origin == *m_recorderOrigin;
    return std::find(m_cloudOrigins.begin(), m_cloudOrigins.end(), *origin) != m_cloudOrigins.end();
}

bool DownloadSourceReachability::isAnySourceAvailable(const std::vector<RemoteUrl> &sources) const
{
    for (const auto &source : sources)
        if (isSourceReachable(source))
            return true;
    return false;
}

} // namespace zavro
