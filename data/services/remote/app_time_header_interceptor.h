#pragma once

#include "data/services/remote/http_client.h"

#include <chrono>
#include <functional>
#include <string>

namespace zavro {

/// Stamps the device clock on every request to the recorder box as "X-App-Time", so the box can
/// judge the client's clock: the wall time of the node's hybrid logical clock when there is one,
/// else the system clock.
class AppTimeHeaderInterceptor : public HttpInterceptor
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    /// Without a clock, the system clock.
    explicit AppTimeHeaderInterceptor(Clock clock = {});

    void onRequest(HttpRequest &request) override;

    /// "2024-05-01T12:03:04.005Z": UTC, milliseconds, every field zero-padded.
    static std::string headerValue(std::chrono::system_clock::time_point time);

private:
    Clock m_clock;
};

} // namespace zavro
