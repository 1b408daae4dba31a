#pragma once

#include "domain/features/downloads/session_download_progress.h"

#include "core/result/failure.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

/// Which sources a session's videos come from.
struct SessionDownloadSources
{
    bool server = false;
    bool recorder = false;
    bool operator==(const SessionDownloadSources &) const = default;
};

/// Whether a download can reach its sources now, and whether the mobile-data setting holds it
/// back.
struct SessionDownloadAvailability
{
    bool serverConnected = false;
    bool recorderConnected = false;
    /// On mobile data while downloads over mobile data are not allowed.
    bool mobileBlocked = false;
    bool operator==(const SessionDownloadAvailability &) const = default;
};

/// A session's download as its dialog shows it.
struct SessionDownloadView
{
    std::string sessionName;
    bool downloadEnabled = false;
    /// The ids of the session's videos.
    std::vector<std::string> media;
    SessionDownloadSources requiredSources;
    SessionDownloadAvailability availability;
    std::chrono::microseconds totalDuration{0};
    /// None until the download engine reports the session.
    std::optional<SessionDownloadProgress> progress;
    /// The session's downloaded files are being deleted.
    bool deleting = false;

    bool operator==(const SessionDownloadView &) const = default;

    /// True when no source is required or any required source is connected.
    bool isAnyRequiredSourceReachable() const
    {
        if (!requiredSources.server && !requiredSources.recorder)
            return true;
        return (requiredSources.server && availability.serverConnected) ||
               (requiredSources.recorder && availability.recorderConnected);
    }
};

struct SessionDownloadLoading
{
    bool operator==(const SessionDownloadLoading &) const = default;
};
struct SessionDownloadFailed
{
    Failure failure;
    bool operator==(const SessionDownloadFailed &other) const
    {
        return failure.isSameAs(other.failure);
    }
};
using SessionDownloadState =
    std::variant<SessionDownloadLoading, SessionDownloadFailed, SessionDownloadView>;

/// The state holder of one session's download dialog: loading, failed or loaded. Main thread
/// only; its owner closes it.
class SessionDownloadContainer
{
public:
    virtual ~SessionDownloadContainer() = default;
    virtual SessionDownloadState state() const = 0;
    /// Replayed: the current state first, then every change.
    virtual Stream<SessionDownloadState> watch() = 0;
    /// Switches the session's download on or off; a storage-budget-exceeded or disk-near-full
    /// failure when there is no room for it.
    virtual QCoro::Task<Result<void>> toggleDownload() = 0;
    /// Marks the view deleting, deletes the session's downloaded files, then shows downloads
    /// disabled.
    virtual QCoro::Task<> deleteFiles() = 0;
    /// The support document of the session's offline copy; a not-available failure until the
    /// session is loaded.
    virtual QCoro::Task<Result<std::string>> exportDiagnostics() = 0;
    virtual void close() = 0;
};

/// Creates a session's download state holder from the download coordinator and the use cases it
/// follows (observing downloads, exporting download diagnostics, watching the box's recordings
/// and the session).
class SessionDownloadContainerFactory
{
public:
    virtual ~SessionDownloadContainerFactory() = default;
    virtual std::unique_ptr<SessionDownloadContainer> create(std::string entityId,
                                                             std::string sessionId) = 0;
};

} // namespace zavro
