#pragma once

#include "domain/features/downloads/auto_download_policy.h"

#include <memory>

namespace zavro {

class SettingsRepo;

/// Live sessions download automatically only when the user said yes; unasked counts as no.
class AutoDownloadPolicyImpl final : public AutoDownloadPolicy
{
public:
    explicit AutoDownloadPolicyImpl(std::shared_ptr<SettingsRepo> settings);
    bool isEnabled() const override;
    Stream<bool> isEnabledStream() override;

private:
    std::shared_ptr<SettingsRepo> m_settings;
};

} // namespace zavro
