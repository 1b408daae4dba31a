#pragma once

#include "core/stream/stream.h"

#include <chrono>
#include <functional>
#include <optional>

namespace zavro {

/// One "the cloud refused the session" signal; it carries nothing.
struct SessionExpired
{
    bool operator==(const SessionExpired &) const = default;
};

/// Broadcasts that the signed-in session ended on the server's word (the account session
/// repository invalidated it, or the box refused its sign-in). Signals closer together than the
/// debounce are one: a burst of refusals shows one notice. No replay: a listener sees only later
/// signals. Main thread only; one instance for the process.
class SessionExpiredNotifier
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr auto defaultDebounce = std::chrono::seconds{2};

    explicit SessionExpiredNotifier(std::chrono::milliseconds debounce = defaultDebounce,
                                    Clock clock = {});

    void signal();
    Stream<SessionExpired> expired() const { return m_signals.stream(); }

private:
    std::chrono::milliseconds m_debounce;
    Clock m_clock;
    std::optional<std::chrono::steady_clock::time_point> m_last;
    StreamController<SessionExpired> m_signals;
};

} // namespace zavro
