#pragma once

#include "domain/features/sessions/use_cases/session_watch.h"

#include "core/stream/stream.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro::test {

/// A session watch a test feeds by hand: every page that watches gets the values `add` hands in.
/// Counts the cloud retries and answers the playback decisions the test puts in `resolutions`.
class FakeSessionWatch final : public SessionWatch
{
public:
    void add(const Result<Session> &value) { m_values.add(value); }
    bool hasListener() const { return m_values.hasListener(); }

    Stream<Result<Session>> call(WatchSessionRequest request) override
    {
        requests.push_back(std::move(request));
        return m_values.stream();
    }
    void retryCloudPlayback() override { ++cloudRetries; }
    std::optional<SessionPlaybackResolution>
    lastResolutionFor(const std::string &mediaId) const override
    {
        const auto found = resolutions.find(mediaId);
        return found == resolutions.end() ? std::nullopt : std::optional(found->second);
    }

    std::vector<WatchSessionRequest> requests;
    int cloudRetries = 0;
    std::map<std::string, SessionPlaybackResolution> resolutions;

private:
    StreamController<Result<Session>> m_values;
};

} // namespace zavro::test
