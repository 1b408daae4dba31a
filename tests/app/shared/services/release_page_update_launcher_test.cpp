/*
 * Checks that the update flow hands the release page to the opener exactly once and passes its
 * answer on, whether true or false.
 */
#include "app/shared/services/release_page_update_launcher.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace zavro::test {
namespace {

TEST(ReleasePageUpdateLauncher, TheUpdateFlowOpensTheReleasePageAndReportsWhetherItCould)
{
    const QUrl page(QStringLiteral("https://downloads.test/desktop/"));
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        std::vector<QUrl> opened;
        auto launcher = std::make_shared<ReleasePageUpdateLauncher>(page, [&](const QUrl &url) {
            opened.push_back(url);
            return opens;
        });
        EXPECT_EQ(runTask(openAppUpdateFlow(launcher)), opens);
        EXPECT_EQ(opened, std::vector<QUrl>{page});
    }
    // The no-op launcher opens nothing, so the flow has to report false.
    EXPECT_FALSE(runTask(openAppUpdateFlow(std::make_shared<NoopDesktopUpdateLauncher>())));
}

} // namespace
} // namespace zavro::test
