#pragma once

#include "core/stream/stream.h"
#include "domain/features/feature_gating/app_feature_catalog.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace zavro {

class FeatureAvailabilityService;

/// Whether one app feature is available now, following the feature service: the view that
/// guards a child with it shows the child only while `available` is true. Without a service
/// the feature counts as unavailable. Main thread only; owned by the view's owner.
class FeatureGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the view's owner with the feature service")
    Q_PROPERTY(bool available READ isAvailable NOTIFY availableChanged)
public:
    FeatureGate(std::shared_ptr<FeatureAvailabilityService> features, AppFeature feature,
                QObject *parent = nullptr);
    ~FeatureGate() override;

    bool isAvailable() const { return m_available; }

Q_SIGNALS:
    void availableChanged();

private:
    void set(bool available);

    std::shared_ptr<FeatureAvailabilityService> m_features;
    Subscription m_subscription;
    bool m_available = false;
};

} // namespace zavro
