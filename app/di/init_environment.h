#pragma once

#include "core/config/init_zavro_base.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zavro {

class SecureStore;
class ZavroDb;

/// What the registration functions take from the platform: the application-support directory,
/// the two stores and the database. Tests put their own in; `production` is the real program's.
struct InitEnvironment
{
    std::filesystem::path appDir;
    KeyValueStoreOpener openKeyValueStore;
    std::function<std::shared_ptr<SecureStore>()> openSecureStore;
    /// The database over a file; its connection opens at the first statement.
    std::function<std::shared_ptr<ZavroDb>(const std::string &path)> openDatabase;
    /// A stage record of start-up ("Initializing data services"); none by default.
    std::function<void(const std::string &message)> stage;

    /// The preferences file and the keychain of this platform, the App's database.
    static InitEnvironment production(std::filesystem::path appDir);
};

} // namespace zavro
