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

/// The feature registration functions in their order. Features of subsystems that do not exist
/// yet add their function here at its place: signed-out start, cloud account, box link, release
/// notes and connectivity come before the inbox, the inbox before the teams, and the teams before
/// the sessions; collections, sync, sharing and the membership hint after the tags. The downloads
/// follow the sessions, whose watch their engine reads.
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
