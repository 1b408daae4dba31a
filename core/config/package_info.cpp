#include "core/config/package_info.h"

// The build defines both from the project version and its build-number setting.
#ifndef ZAVRO_PACKAGE_VERSION
#error "ZAVRO_PACKAGE_VERSION is defined by the build"
#endif
#ifndef ZAVRO_BUILD_NUMBER
#error "ZAVRO_BUILD_NUMBER is defined by the build"
#endif

namespace zavro {

PackageInfo PackageInfo::fromBuild()
{
    return {ZAVRO_PACKAGE_VERSION, ZAVRO_BUILD_NUMBER};
}

} // namespace zavro
