#pragma once

#include "video_player/lifecycle/app_lifecycle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

/// The desktop's screen saver as far as keeping the display awake goes: the freedesktop
/// `org.freedesktop.ScreenSaver` service on the session D-Bus on Linux, a fake in tests.
class ScreenSaverInhibitor
{
public:
    virtual ~ScreenSaverInhibitor() = default;
    /// Asks the screen saver to stay off; the cookie that lifts the ask, none when no screen
    /// saver answered (the display then sleeps as the desktop decides).
    virtual std::optional<std::uint32_t> inhibit(const std::string &reason) = 0;
    virtual void uninhibit(std::uint32_t cookie) = 0;
};

/// The session bus's screen saver; asks nothing where QtDBus or the session bus is missing.
std::unique_ptr<ScreenSaverInhibitor> sessionBusScreenSaver();

/// Keeps the display awake while any video view shows a picture: the first acquire inhibits
/// the screen saver, the last release lifts it. Main thread.
class ScreenSaverKeepAwake final : public KeepAwake
{
public:
    explicit ScreenSaverKeepAwake(std::unique_ptr<ScreenSaverInhibitor> inhibitor);
    ~ScreenSaverKeepAwake() override;

    void acquire() override;
    void release() override;
    int holders() const { return m_count; }

private:
    std::unique_ptr<ScreenSaverInhibitor> m_inhibitor;
    int m_count = 0;
    std::optional<std::uint32_t> m_cookie;
};

} // namespace zavro
