/*
 * Picks the folder for test output and makes it, with missing parents.
 */
#include "tests/support/test_artifacts.h"

#include <QDir>

namespace zavro::test {

QString testArtifactsDir()
{
    QString dir = qEnvironmentVariable("ZAVRO_TEST_ARTIFACTS");
    // A variable set but empty counts as unset.
    if (dir.isEmpty())
        dir = QStringLiteral(ZAVRO_TEST_ARTIFACTS_DEFAULT);
    QDir().mkpath(dir);
    return dir;
}

} // namespace zavro::test
