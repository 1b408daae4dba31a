/*
 * Decides whether a feature is available from its catalogue definition and the override in the
 * settings. The single query, the watched stream and the switch list all go through
 * availabilityUnder, so they agree for the same settings. No answer is cached here; the repository
 * supplies the settings for each.
 */
#include "domain/features/settings/feature_availability_service.h"

#include "core/stream/stream_combinators.h"
#include "domain/features/settings/settings_repo.h"

#include <algorithm>

namespace zavro {

namespace {

FeatureAvailability availabilityUnder(const AppSettings &settings, AppFeature feature)
{
    // Nothing reaches this client that disables a feature remotely.
    return evaluateFeatureAvailability(AppFeatureCatalog::definitionOf(feature), false,
                                       settings.featureOverride(feature));
}

} // namespace

FeatureAvailabilityServiceImpl::FeatureAvailabilityServiceImpl(
    std::shared_ptr<SettingsRepo> settings)
    : m_settings(std::move(settings))
{}

FeatureAvailability FeatureAvailabilityServiceImpl::availability(AppFeature feature) const
{
    return availabilityUnder(m_settings->current(), feature);
}

Stream<bool> FeatureAvailabilityServiceImpl::watchAvailable(AppFeature feature)
{
    // The settings stream also fires for unrelated changes such as the theme; distinct drops the
    // repeated answers. The feature is captured by value because the stream outlives this call.
    return distinct(map(m_settings->watch(), [feature](const AppSettings &settings) {
        return availabilityUnder(settings, feature).isAvailable();
    }));
}

std::vector<AppFeatureDefinition> FeatureAvailabilityServiceImpl::toggleableFeatures() const
{
    // One snapshot serves the whole loop, so every feature is judged under the same settings.
    const auto settings = m_settings->current();
    std::vector<AppFeatureDefinition> listed;
    for (const auto &definition : AppFeatureCatalog::all()) {
        if (!definition.userToggleable)
            continue;
        const auto availability = availabilityUnder(settings, definition.feature);
        // A feature the user switched off stays listed, or there would be no switch to turn it on
        // again. Other reasons for being unavailable hide it.
        if (availability.isAvailable() ||
            availability.unavailableReason == FeatureUnavailableReason::UserDisabled)
            listed.push_back(definition);
    }
    // Stable, so features equal in category and sort order keep their catalogue order.
    std::stable_sort(listed.begin(), listed.end(), [](const auto &a, const auto &b) {
        if (a.category != b.category)
            return a.category < b.category;
        return a.sortOrder < b.sortOrder;
    });
    return listed;
}

} // namespace zavro
