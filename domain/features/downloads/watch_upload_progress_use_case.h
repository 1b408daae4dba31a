#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/downloads/upload_progress.h"

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class UploadProgressSource;
class WatchBoxRecordingsUseCase;
struct BoxRecording;

/// One upload figure per session for the views: the recorder box's own report on its recordings
/// of the session while it has one, else the best progress the bus collected from the cloud.
/// Keeps no state; each call builds a new stream. Main thread only.
class WatchUploadProgressUseCase
{
public:
    /// Without a box use case only the progress source speaks.
    WatchUploadProgressUseCase(std::shared_ptr<WatchBoxRecordingsUseCase> box,
                               std::shared_ptr<UploadProgressSource> source);

    /// Always a success; equal values in a row dropped.
    Stream<Result<std::optional<UploadProgress>>> call(const std::string &sessionId) const;

    /// A box recording's progress: excluded at 0 when it is kept out of the upload, else by its
    /// status word ("blocked" shows as an error; an unknown word or none gives nothing); the share
    /// is its own figure, else uploaded ÷ total, held to 0..1.
    static std::optional<UploadProgress> fromBoxRecording(const BoxRecording &recording);

private:
    std::shared_ptr<WatchBoxRecordingsUseCase> m_box;
    std::shared_ptr<UploadProgressSource> m_source;
};

} // namespace zavro
