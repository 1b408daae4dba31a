#pragma once

#include <functional>

namespace zavro {

/// Whether the caller runs on the log hub's thread: the application's main thread, or any
/// thread while there is no application.
bool onLogHubThread();
/// Runs `work` on the log hub's thread, queued in order; at once while there is no application.
void postToLogHubThread(std::function<void()> work);

} // namespace zavro
