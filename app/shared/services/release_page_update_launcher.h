#pragma once

#include "domain/features/app_update/desktop_update_launcher.h"

#include "core/log/zavro_logger.h"

#include <QUrl>

#include <functional>

namespace zavro {

/// Updates on this desktop by opening the release page in the browser, where the user downloads
/// the new package. Main thread only.
class ReleasePageUpdateLauncher final : public DesktopUpdateLauncher
{
public:
    /// Opens a URL outside the App; the desktop's URL handler when absent.
    using OpenUrl = std::function<bool(const QUrl &url)>;

    explicit ReleasePageUpdateLauncher(QUrl releasePage, OpenUrl open = {});
    QCoro::Task<Result<void>> launchUpdateFlow() override;

private:
    QUrl m_releasePage;
    OpenUrl m_open;
    ZavroLogger m_logger{"DesktopUpdateLauncher"};
};

} // namespace zavro
