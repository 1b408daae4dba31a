#pragma once

#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/downloads/session_download_container.h"
#include "domain/features/sessions/use_cases/watch_session_use_case.h"
#include "domain/models/session/media.h"

#include "core/state/cubit.h"
#include "core/stream/stream.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class ObserveSessionDownloadsUseCase;
class SessionDownloadCoordinator;
class WatchBoxRecordingsUseCase;

/// What a session's download state holder reads and asks; the coordinator and the session watch
/// are required, the others may be absent.
struct SessionDownloadCubitServices
{
    std::shared_ptr<SessionDownloadCoordinator> coordinator;
    std::function<Stream<Result<Session>>(WatchSessionRequest request)> watchSession;
    std::shared_ptr<WatchBoxRecordingsUseCase> boxRecordings;
    std::shared_ptr<ObserveSessionDownloadsUseCase> observeDownloads;
    std::function<QCoro::Task<Result<std::string>>(SessionMediaRequest request)> exportDiagnostics;
};

/// One session's download controls: loads the session's videos (with the connected box's
/// recordings merged in), and keeps the view in line with the coordinator's availability and the
/// engine's progress. Failed is final. Main thread only; owned by the view that shows it.
class SessionDownloadCubit : public Cubit<SessionDownloadState>, public SessionDownloadContainer
{
    Q_OBJECT
public:
    /// A fixed estimate for every session, whatever its real size: 5 GiB.
    static constexpr std::int64_t requiredBytesEstimate = 5368709120;

    SessionDownloadCubit(SessionDownloadCubitServices services, std::string entityId,
                         std::string sessionId, QObject *parent = nullptr);
    ~SessionDownloadCubit() override;

    SessionDownloadState state() const override { return Cubit::state(); }
    Stream<SessionDownloadState> watch() override { return m_replay.stream(); }
    /// Not loaded: nothing. A refusal for mobile data or lack of room comes back with the state
    /// unchanged; any other failure also turns the state failed.
    QCoro::Task<Result<void>> toggleDownload() override;
    QCoro::Task<> deleteFiles() override;
    QCoro::Task<Result<std::string>> exportDiagnostics() override;
    void close() override;

    /// The session's videos as the download sees them; empty until loaded.
    const std::vector<Media> &media() const { return m_media; }

private:
    QCoro::Task<> load();
    void follow();
    void publish(SessionDownloadState next);
    const SessionDownloadView *view() const;

    SessionDownloadCubitServices m_services;
    std::string m_entityId;
    std::string m_sessionId;
    std::vector<Media> m_media;
    BehaviorSubject<SessionDownloadState> m_replay;
    /// The view a refused start of the download replaced with its failure: the engine retries
    /// such a start by itself, and once it runs the view comes back with the download on.
    std::optional<SessionDownloadView> m_refusedStart;
};

/// Builds a session's download state holder over the registered services, for the dialog and
/// the download menu.
class SessionDownloadCubitFactory final : public SessionDownloadContainerFactory
{
public:
    explicit SessionDownloadCubitFactory(SessionDownloadCubitServices services)
        : m_services(std::move(services))
    {}
    std::unique_ptr<SessionDownloadContainer> create(std::string entityId,
                                                     std::string sessionId) override;

private:
    SessionDownloadCubitServices m_services;
};

/// Whether a format type names one of the HLS kinds: letter case and underscores do not count.
bool isHlsFormatType(const std::string &type);

} // namespace zavro
