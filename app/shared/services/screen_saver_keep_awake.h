#pragma once

#include "video_player/lifecycle/app_lifecycle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

/// The desktop's screen saver as far as keeping the display awake goes: the freedesktop
/// `org.freedesktop.ScreenSaver` service on the session D-Bus on Linux, a fake in tests. Never
/// blocks: a screen saver that answers late, or never, holds up nothing.
class ScreenSaverInhibitor
{
public:
    /// The cookie that lifts an ask; none when no screen saver answered (the display then
    /// sleeps as the desktop decides).
    using Answered = std::function<void(std::optional<std::uint32_t> cookie)>;

    virtual ~ScreenSaverInhibitor() = default;
    /// Asks the screen saver to stay off. `answered` runs once, at once or later on the main
    /// thread, and never once the inhibitor is gone.
    virtual void inhibit(const std::string &reason, Answered answered) = 0;
    /// Lifts the ask that answered `cookie`; nobody waits for the screen saver's answer.
    virtual void uninhibit(std::uint32_t cookie) = 0;
};

/// The session bus's screen saver; asks nothing where QtDBus or the session bus is missing.
std::unique_ptr<ScreenSaverInhibitor> sessionBusScreenSaver();
/// The screen saver on the bus at that D-Bus address (a test's private bus); asks nothing where
/// QtDBus is missing or no bus answers there.
std::unique_ptr<ScreenSaverInhibitor> busScreenSaver(const std::string &busAddress);

/// Keeps the display awake while any video view shows a picture: the first acquire inhibits
/// the screen saver, the last release lifts it, with the cookie the screen saver answered. A
/// release that comes before that answer lifts the ask once the answer is in. Main thread.
class ScreenSaverKeepAwake final : public KeepAwake
{
public:
    explicit ScreenSaverKeepAwake(std::unique_ptr<ScreenSaverInhibitor> inhibitor);
    /// Lifts a held ask. An ask still unanswered is dropped: the screen saver lets go of it when
    /// the App leaves the bus, which it does as it ends, the keep-awake living as long.
    ~ScreenSaverKeepAwake() override;

    void acquire() override;
    void release() override;
    int holders() const { return m_count; }

private:
    void answered(std::optional<std::uint32_t> cookie);

    int m_count = 0;
    /// An ask is on its way and its answer not in yet.
    bool m_asking = false;
    std::optional<std::uint32_t> m_cookie;
    // Declared last, so it is destroyed first: no late answer reaches the members above.
    std::unique_ptr<ScreenSaverInhibitor> m_inhibitor;
};

} // namespace zavro
