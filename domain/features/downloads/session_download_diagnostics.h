#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "domain/features/downloads/session_download_dependencies.h"
#include "domain/models/session/media.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>
#include <vector>

namespace zavro {

class DownloadProgressPublisher;
class DownloadSourceReachability;
class PlaylistResolver;

/// The support document of a session's offline copy: the mark, the latest progress, the
/// sources, and per HLS video its model, progress and local playlist. Only names, counts, flags
/// and times: no URL, header or grant; it creates no progress stream and writes nothing. Main
/// thread only; owned by the engine, whose `alive` token it shares.
class SessionDownloadDiagnostics
{
public:
    SessionDownloadDiagnostics(const SessionDownloadDependencies &deps,
                               const DownloadSourceReachability &sources,
                               const DownloadProgressPublisher &progress,
                               PlaylistResolver &playlists, std::shared_ptr<bool> alive);

    /// The document as indented JSON; an unknown failure when it cannot be made.
    QCoro::Task<Result<std::string>> exportSessionDiagnostics(std::vector<Media> media,
                                                              std::string sessionId);

private:
    const SessionDownloadDependencies &m_deps;
    const DownloadSourceReachability &m_sources;
    const DownloadProgressPublisher &m_progress;
    PlaylistResolver &m_playlists;
    std::shared_ptr<bool> m_alive;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
