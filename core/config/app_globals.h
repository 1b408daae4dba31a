#pragma once

#include "core/config/set_once.h"

#include <filesystem>

namespace zavro {

/// The App's directories, filled once by `initAppGlobals` and held by the engine's locator.
class AppGlobals
{
public:
    /// The application-support directory.
    const std::filesystem::path &appDir() const { return m_appDir.get(); }
    /// `appDir` / "image_cache": the session thumbnail cache.
    const std::filesystem::path &imageCacheDir() const { return m_imageCacheDir.get(); }

    void setAppDir(std::filesystem::path value) { m_appDir.set(std::move(value)); }
    void setImageCacheDir(std::filesystem::path value) { m_imageCacheDir.set(std::move(value)); }

private:
    SetOnce<std::filesystem::path> m_appDir{"AppGlobals.appDir"};
    SetOnce<std::filesystem::path> m_imageCacheDir{"AppGlobals.imageCacheDir"};
};

} // namespace zavro
