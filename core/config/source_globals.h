#pragma once

#include "core/config/set_once.h"

#include <filesystem>

namespace zavro {

/// The data layer's directories, filled once by `initSourceGlobals` and held by the engine's
/// locator.
class SourceGlobals
{
public:
    /// The application-support directory.
    const std::filesystem::path &appDir() const { return m_appDir.get(); }
    /// `appDir` / "zavro_db.sqlite": the one database file.
    const std::filesystem::path &dbFilepath() const { return m_dbFilepath.get(); }
    /// `appDir` / "media_downloads": downloads and the media cache.
    const std::filesystem::path &mediaDownloadDir() const { return m_mediaDownloadDir.get(); }

    void setAppDir(std::filesystem::path value) { m_appDir.set(std::move(value)); }
    void setDbFilepath(std::filesystem::path value) { m_dbFilepath.set(std::move(value)); }
    void setMediaDownloadDir(std::filesystem::path value)
    {
        m_mediaDownloadDir.set(std::move(value));
    }

private:
    SetOnce<std::filesystem::path> m_appDir{"SourceGlobals.appDir"};
    SetOnce<std::filesystem::path> m_dbFilepath{"SourceGlobals.dbFilepath"};
    SetOnce<std::filesystem::path> m_mediaDownloadDir{"SourceGlobals.mediaDownloadDir"};
};

} // namespace zavro
