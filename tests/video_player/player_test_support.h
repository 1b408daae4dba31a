/*
 * Gives player tests control over time and log output: a virtual clock whose wall time is a fixed
 * base plus the elapsed time of manual timers, and a recorder that stores log lines through the
 * log hook from its construction to its destruction.
 */
#pragma once

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "video_player/async/player_clock.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zavro::test {

/// Virtual time: timers and the wall clock both move only when the test advances them.
struct VirtualClock
{
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::chrono::system_clock::time_point base =
        std::chrono::system_clock::time_point{std::chrono::milliseconds{1'700'000'000'000}};

    // The returned clock shares ownership of the timers and copies the base, so it stays usable
    // after this struct is gone; a later change to `base` does not reach a clock already handed
    // out.
    PlayerClock clock() const
    {
        auto t = timers;
        auto b = base;
        return {t, [t, b] { return b + t->elapsed(); }};
    }
    std::chrono::system_clock::time_point now() const { return base + timers->elapsed(); }
    void advance(std::chrono::milliseconds by) { timers->advance(by); }
};

/// Collects what loggers log while it lives.
class LogCapture
{
public:
    struct Line
    {
        std::string component;
        LogLevel level;
        std::string message;
    };
    LogCapture()
    {
        // The hook captures `this`, so the object must stay at its address while the hook is set.
        setLogHook([this](const std::string &component, LogLevel level, const std::string &message,
                          const auto &, const auto &) {
            lines.push_back({component, level, message});
        });
    }
    // Sets an empty hook because the one from the constructor points into this object.
    ~LogCapture() { setLogHook({}); }
    bool contains(const std::string &text) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const Line &line) {
            return line.message.find(text) != std::string::npos;
        });
    }
    int count(const std::string &text) const
    {
        return int(std::count_if(lines.begin(), lines.end(), [&](const Line &line) {
            return line.message.find(text) != std::string::npos;
        }));
    }
    std::string all() const
    {
        std::string text;
        for (const auto &line : lines)
            text += line.component + ": " + line.message + "\n";
        return text;
    }
    std::vector<Line> lines;
};

} // namespace zavro::test
