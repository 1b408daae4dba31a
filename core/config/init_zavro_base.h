#pragma once

#include "core/config/package_info.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zavro {

class KeyValueStore;
class ServiceLocator;

/// Opens the platform's key-value store; throws (a FailureException) when it cannot.
using KeyValueStoreOpener = std::function<QCoro::Task<std::shared_ptr<KeyValueStore>>()>;

/// The core set-up of one engine: logging, the key-value store (an asynchronous lazy singleton
/// over `openStore`, awaited until ready) and `BaseGlobals`. Runs at most once per locator; later
/// calls return at once, whatever they pass. A failure propagates and fails start-up.
QCoro::Task<> initZavroBase(ServiceLocator &locator, KeyValueStoreOpener openStore,
                            std::string environment = "unknown",
                            PackageInfo package = PackageInfo::fromBuild());

/// Fills the locator's `BaseGlobals` (registering it when absent): the installation uuid from
/// "app_uuid" (created and stored on the first start), versions and user agent from `package`.
/// Needs the KeyValueStore registered. A second run on one locator throws GlobalsError.
QCoro::Task<> initGlobalsData(ServiceLocator &locator, std::string environment,
                              PackageInfo package);

/// Fills the locator's `AppGlobals` from the application-support directory.
QCoro::Task<> initAppGlobals(ServiceLocator &locator, std::filesystem::path appDir);

/// Fills the locator's `SourceGlobals` from the application-support directory (creating no
/// directory) and migrates the legacy download folders under `mediaDownloadDir`.
QCoro::Task<> initSourceGlobals(ServiceLocator &locator, std::filesystem::path appDir);

} // namespace zavro
