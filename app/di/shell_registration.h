#pragma once

#include <functional>
#include <string>

namespace zavro {

class AccountSheets;
class ServiceLocator;
struct LogoutFlowServices;

/// Registers the account shell's services: the session thumbnail cache in the App's image cache
/// folder and its janitor, both lazy singletons for the process.
void registerAccountShell(ServiceLocator &locator);

/// Starts the thumbnail janitor; runs right before the sync engine starts.
void startThumbnailCacheJanitor(ServiceLocator &locator);

/// What the user menu's logout flow reaches, from the registered services; `go` replaces the
/// navigation stack. Parts that are not registered are left out.
LogoutFlowServices logoutFlowServices(ServiceLocator &locator,
                                      std::function<void(const std::string &location)> go);

/// Registers the home page's actions (`AppHomeActions`) over the App's account sheets; the App
/// registers them when its sheets exist and unregisters them with `unregisterHomeActions` when it
/// ends.
void registerHomeActions(ServiceLocator &locator, AccountSheets &sheets);
void unregisterHomeActions(ServiceLocator &locator);

} // namespace zavro
