/*
 * Mirrors a feature's availability into a property by reading the current value once and then
 * following the service's stream.
 */
#include "app/shared/views/gates/feature_gate.h"

#include "domain/features/settings/feature_availability_service.h"

namespace zavro {

FeatureGate::FeatureGate(std::shared_ptr<FeatureAvailabilityService> features, AppFeature feature,
                         QObject *parent)
    : QObject(parent), m_features(std::move(features))
{
    if (!m_features)
        return;
    m_available = m_features->isAvailable(feature);
    m_subscription =
        m_features->watchAvailable(feature).listen([this](bool available) { set(available); });
}

FeatureGate::~FeatureGate() = default;

void FeatureGate::set(bool available)
{
    // A repeated value is dropped, so availableChanged fires only on a real change, including when
    // the stream repeats the value read at construction.
    if (available == m_available)
        return;
    m_available = available;
    Q_EMIT availableChanged();
}

} // namespace zavro

#include "moc_feature_gate.cpp"
