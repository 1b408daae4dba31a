#pragma once

#include "core/stream/stream.h"

namespace zavro {

/// The application lifecycle as the player follows it: the app becomes inactive, its windows are
/// hidden or shown again, it is active again (resumed), or the rendering engine detaches from its
/// view.
enum class AppLifecycleEvent { inactive, hidden, shown, resumed, detached };

/// Where lifecycle events come from; the UI toolkit in the app, a fake in tests. Main thread.
class AppLifecycle
{
public:
    virtual ~AppLifecycle() = default;
    virtual Stream<AppLifecycleEvent> events() const = 0;
};

/// Keeps the display awake while a video view shows a picture. Main thread.
class KeepAwake
{
public:
    virtual ~KeepAwake() = default;
    /// Counted: the display may sleep again once every acquire has been released.
    virtual void acquire() = 0;
    virtual void release() = 0;
};

/// A lifecycle source the owner drives by hand: the app's window code, or a test.
class ManualAppLifecycle : public AppLifecycle
{
public:
    Stream<AppLifecycleEvent> events() const override { return m_events.stream(); }
    void post(AppLifecycleEvent event) { m_events.add(event); }

private:
    StreamController<AppLifecycleEvent> m_events;
};

/// Counts acquisitions; the platform's screen-saver inhibition plugs in behind it.
class CountingKeepAwake : public KeepAwake
{
public:
    void acquire() override { ++m_count; }
    void release() override
    {
        if (m_count > 0)
            --m_count;
    }
    int count() const { return m_count; }

private:
    int m_count = 0;
};

} // namespace zavro
