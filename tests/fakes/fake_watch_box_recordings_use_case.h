#pragma once

#include "domain/features/box/watch_box_recordings_use_case.h"

#include <vector>

namespace zavro::test {

/// The connected box's recordings as the test publishes them; a listener first gets the latest
/// list, an empty one before the first `publish`.
class FakeWatchBoxRecordingsUseCase final : public WatchBoxRecordingsUseCase
{
public:
    using Recordings = Result<std::vector<BoxRecording>>;

    Stream<Recordings> call() override { return m_subject.stream(); }
    void publish(Recordings recordings) { m_subject.add(std::move(recordings)); }

private:
    BehaviorSubject<Recordings> m_subject{Recordings(std::vector<BoxRecording>{})};
};

} // namespace zavro::test
