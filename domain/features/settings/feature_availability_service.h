#pragma once

#include "core/stream/stream.h"
#include "domain/features/feature_gating/app_feature_catalog.h"

#include <memory>
#include <vector>

namespace zavro {

class SettingsRepo;

/// Whether an optional feature is available on this device, from the catalogue and the user's
/// overrides in the settings.
class FeatureAvailabilityService
{
public:
    virtual ~FeatureAvailabilityService() = default;
    virtual FeatureAvailability availability(AppFeature feature) const = 0;
    bool isAvailable(AppFeature feature) const { return availability(feature).isAvailable(); }
    /// The answer under the current settings first, then only its changes.
    virtual Stream<bool> watchAvailable(AppFeature feature) = 0;
    /// The features the features page offers a switch for: user-toggleable and available or
    /// switched off by the user, by category, then by sort order.
    virtual std::vector<AppFeatureDefinition> toggleableFeatures() const = 0;
};

/// Over the settings; no feature is ever disabled remotely.
class FeatureAvailabilityServiceImpl final : public FeatureAvailabilityService
{
public:
    explicit FeatureAvailabilityServiceImpl(std::shared_ptr<SettingsRepo> settings);

    FeatureAvailability availability(AppFeature feature) const override;
    Stream<bool> watchAvailable(AppFeature feature) override;
    std::vector<AppFeatureDefinition> toggleableFeatures() const override;

private:
    std::shared_ptr<SettingsRepo> m_settings;
};

} // namespace zavro
