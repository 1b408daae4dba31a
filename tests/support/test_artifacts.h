#pragma once

#include <QString>

namespace zavro::test {

// Where view tests leave screenshots for review: ZAVRO_TEST_ARTIFACTS when set, else
// "test-artifacts" under the build directory. Created on first use; never committed.
QString testArtifactsDir();

} // namespace zavro::test
