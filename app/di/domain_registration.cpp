#include "app/di/domain_registration.h"

#include "app/di/collection_registration.h"
#include "app/di/download_registration.h"
#include "app/di/entity_registration.h"
#include "app/di/scene_container_registration.h"
#include "app/di/session_registration.h"
#include "app/di/sharing_registration.h"
#include "app/di/tag_registration.h"
#include "core/locator/service_locator.h"

#include <functional>
#include <vector>

namespace zavro {

namespace {

using FeatureRegistration = std::function<QCoro::Task<>(ServiceLocator &)>;

/// The feature registration functions in their order: the inbox before the teams, the teams
/// before the sessions, the downloads after the sessions, whose watch their engine reads, and
/// collections and sharing after the tags. The use cases of the signed-out start, the cloud
/// account and its membership hint, the box link with connectivity, the release notes and the
/// sync engine are registered with their repositories by the data layer, which runs first.
std::vector<FeatureRegistration> featureRegistrations()
{
    return {initInbox, initEntities,    initSessions, initDownload,
            initTags,  initCollections, initSharing,  initSceneContainers};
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
