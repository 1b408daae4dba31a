#pragma once

#include "core/config/set_once.h"

#include <cstdint>
#include <string>

namespace zavro {

/// Version and identity of this build and installation, filled once per engine by
/// `initGlobalsData` and held by that engine's service locator.
class BaseGlobals
{
public:
    /// The installation uuid, stored under "app_uuid".
    const std::string &uuid() const { return m_uuid.get(); }
    /// Package version + "+" + build number.
    const std::string &releaseVersion() const { return m_releaseVersion.get(); }
    /// The package version alone.
    const std::string &marketingVersion() const { return m_marketingVersion.get(); }
    /// Package version + " (" + build number + ")".
    const std::string &appVersion() const { return m_appVersion.get(); }
    /// The build number as a decimal integer; 1 when it is not one.
    std::int64_t appBuildNumber() const { return m_appBuildNumber.get(); }
    const std::string &environment() const { return m_environment.get(); }
    const std::string &userAgent() const { return m_userAgent.get(); }

    void setUuid(std::string value) { m_uuid.set(std::move(value)); }
    void setReleaseVersion(std::string value) { m_releaseVersion.set(std::move(value)); }
    void setMarketingVersion(std::string value) { m_marketingVersion.set(std::move(value)); }
    void setAppVersion(std::string value) { m_appVersion.set(std::move(value)); }
    void setAppBuildNumber(std::int64_t value) { m_appBuildNumber.set(value); }
    void setEnvironment(std::string value) { m_environment.set(std::move(value)); }
    void setUserAgent(std::string value) { m_userAgent.set(std::move(value)); }

private:
    SetOnce<std::string> m_uuid{"BaseGlobals.uuid"};
    SetOnce<std::string> m_releaseVersion{"BaseGlobals.releaseVersion"};
    SetOnce<std::string> m_marketingVersion{"BaseGlobals.marketingVersion"};
    SetOnce<std::string> m_appVersion{"BaseGlobals.appVersion"};
    SetOnce<std::int64_t> m_appBuildNumber{"BaseGlobals.appBuildNumber"};
    SetOnce<std::string> m_environment{"BaseGlobals.environment"};
    SetOnce<std::string> m_userAgent{"BaseGlobals.userAgent"};
};

} // namespace zavro
