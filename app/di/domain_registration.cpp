#include "app/di/domain_registration.h"

#include "app/di/entity_registration.h"
#include "app/di/scene_container_registration.h"
#include "app/di/session_registration.h"
#include "app/di/tag_registration.h"
#include "core/locator/service_locator.h"

#include <functional>
#include <vector>

namespace zavro {

namespace {

using FeatureRegistration = std::function<QCoro::Task<>(ServiceLocator &)>;

/// The feature registration functions in their order. Features of subsystems that do not exist
/// yet add their function here at its place: signed-out start, cloud account, box link, release
/// notes, connectivity and inbox come before the teams, and the teams before the sessions;
/// downloads between sessions and tags; collections, sync, sharing and the membership hint after
/// them.
std::vector<FeatureRegistration> featureRegistrations()
{
    return {initEntities, initSessions, initTags, initSceneContainers};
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
