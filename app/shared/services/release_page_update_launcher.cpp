/*
 * Opens the release page through a replaceable function and reports a refusal as a Failure value.
 */
#include "app/shared/services/release_page_update_launcher.h"

#include "core/result/failure.h"

#include <QDesktopServices>

namespace zavro {

ReleasePageUpdateLauncher::ReleasePageUpdateLauncher(QUrl releasePage, OpenUrl open)
    : m_releasePage(std::move(releasePage)), m_open(std::move(open))
{
    if (!m_open)
        m_open = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QCoro::Task<Result<void>> ReleasePageUpdateLauncher::launchUpdateFlow()
{
    // True means only that the opener accepted the URL, not that the page loaded or an update was
    // installed.
    if (m_open(m_releasePage))
        co_return Result<void>{};
    const auto failure = Failure::unknown("The release page could not be opened");
    m_logger.warning("Desktop update flow failed to launch", failure);
    co_return failure;
}

} // namespace zavro
