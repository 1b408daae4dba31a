#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the team set-up views tell apart, so that they compare against
/// `EntitySetupKinds.Cloud` rather than against a name.
namespace entity_setup_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(EntitySetupKinds)

/// Where this device first saw a team: through the cloud or through a box.
enum class EntityOrigin { Cloud, Box };
Q_ENUM_NS(EntityOrigin)
} // namespace entity_setup_kinds

using EntityOrigin = entity_setup_kinds::EntityOrigin;

} // namespace zavro
