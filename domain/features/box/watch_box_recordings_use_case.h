#pragma once

#include "domain/features/box/zavro_box_state.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <vector>

namespace zavro {

/// The connected box's recordings, again after every change the box reports. Main thread only.
class WatchBoxRecordingsUseCase
{
public:
    virtual ~WatchBoxRecordingsUseCase() = default;
    /// A failure while no box is connected or its list cannot be read; the stream goes on.
    virtual Stream<Result<std::vector<BoxRecording>>> call() = 0;
};

} // namespace zavro
