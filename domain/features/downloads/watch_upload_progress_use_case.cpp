/*
 * Merges two reports on a session's upload into one stream of figures. The box's recordings are
 * filtered by session, turned into progresses by fromBoxRecording and reduced with the same
 * bestUploadProgress the bus uses. That result is then combined with the progress source's figure,
 * and the box wins whenever it has one. Values stay plain optionals through the whole chain and
 * are wrapped as results only at the end.
 */
#include "domain/features/downloads/watch_upload_progress_use_case.h"

#include "core/stream/stream_combinators.h"
#include "domain/features/box/watch_box_recordings_use_case.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/features/downloads/upload_progress_bus.h"
#include "domain/features/downloads/upload_progress_source.h"

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

using Progress = std::optional<UploadProgress>;

std::optional<UploadPhase> phaseOfStatus(const std::optional<std::string> &status)
{
    if (!status)
        return std::nullopt;
    if (*status == "pending")
        return UploadPhase::Pending;
    if (*status == "uploading")
        return UploadPhase::Uploading;
    if (*status == "uploaded")
        return UploadPhase::Uploaded;
    if (*status == "blocked")
        return UploadPhase::Error;
    if (*status == "excluded")
        return UploadPhase::Excluded;
    return std::nullopt;
}

// A failed box report gives none, just like a report without this session, so the error never
// reaches the views and the progress source's figure shows instead. Recordings without a usable
// status are skipped rather than counted as pending.
Progress boxProgressOf(const Result<std::vector<BoxRecording>> &recordings,
                       const std::string &sessionId)
{
    if (!recordings)
        return std::nullopt;
    Progress best;
    for (const auto &recording : *recordings)
        if (recording.sessionId == sessionId)
            if (const auto progress = WatchUploadProgressUseCase::fromBoxRecording(recording))
                best = bestUploadProgress(best, *progress);
    return best;
}

} // namespace

WatchUploadProgressUseCase::WatchUploadProgressUseCase(
    std::shared_ptr<WatchBoxRecordingsUseCase> box, std::shared_ptr<UploadProgressSource> source)
    : m_box(std::move(box)), m_source(std::move(source))
{}

std::optional<UploadProgress>
WatchUploadProgressUseCase::fromBoxRecording(const BoxRecording &recording)
{
    // Tested before the status, so an excluded recording shows as excluded even when its status
    // word says "uploaded".
    if (recording.uploadExcluded)
        return UploadProgress{UploadPhase::Excluded, 0.0, 0, std::nullopt};
    const auto phase = phaseOfStatus(recording.uploadStatus);
    if (!phase)
        return std::nullopt;
    UploadProgress progress;
    progress.phase = *phase;
    progress.segmentsUploaded = recording.uploadSegmentsUploaded.value_or(0);
    progress.segmentsTotal = recording.uploadSegmentsTotal;
    // The share stays 0 when there is neither an own figure nor a positive total, which also keeps
    // the division from a zero total. With no own figure, 30 of 120 segments give 0.25.
    double share = 0.0;
    if (recording.uploadProgress)
        share = *recording.uploadProgress;
    else if (recording.uploadSegmentsTotal && *recording.uploadSegmentsTotal > 0)
        share = double(progress.segmentsUploaded) / double(*recording.uploadSegmentsTotal);
    // The box's figure is a peer's: a NaN shows as nothing uploaded yet.
    progress.progress = std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
    return progress;
}

Stream<Result<Progress>> WatchUploadProgressUseCase::call(const std::string &sessionId) const
{
    const auto asResult = [](const Progress &progress) { return Result<Progress>(progress); };
    // combineLatest needs a value from both sides before it delivers; the leading none lets the
    // box's figure through without waiting for the source. If the source then starts with none as
    // well, distinct drops the repeat.
    const auto fromBus = startWith(m_source->watchSession(sessionId), Progress{});
    if (!m_box)
        return map(distinct(fromBus), asResult);
    const auto fromBox =
        map(m_box->call(), [sessionId](const Result<std::vector<BoxRecording>> &recordings) {
            return boxProgressOf(recordings, sessionId);
        });
    // While the box reports anything for the session, the cloud's figure stays hidden.
    const auto combined = combineLatest(
        fromBox, fromBus, [](const Progress &box, const Progress &bus) { return box ? box : bus; });
    return map(distinct(combined), asResult);
}

} // namespace zavro
