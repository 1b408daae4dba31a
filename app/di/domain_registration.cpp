#include "app/di/domain_registration.h"

#include "core/locator/service_locator.h"

#include <functional>
#include <vector>

namespace zavro {

namespace {

using FeatureRegistration = std::function<QCoro::Task<>(ServiceLocator &)>;

/// The feature registration functions in their order. The features' use cases belong to
/// subsystems that do not exist yet; each adds its function here at its place.
std::vector<FeatureRegistration> featureRegistrations()
{
    return {};
}

} // namespace

QCoro::Task<> initZavroDomain(ServiceLocator &locator)
{
    co_await initFeatures(locator);
}

QCoro::Task<> initFeatures(ServiceLocator &locator)
{
    for (const auto &registration : featureRegistrations())
        co_await registration(locator);
}

} // namespace zavro
