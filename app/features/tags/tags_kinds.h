#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the tag views tell apart, so that they compare against `TagsKinds.TeamScope`
/// rather than against a name.
namespace tags_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(TagsKinds)

/// Who a new category is for: the whole team, or only its author (in every team).
enum class CategoryScope { TeamScope, PrivateScope };
Q_ENUM_NS(CategoryScope)
} // namespace tags_kinds

using tags_kinds::CategoryScope;

} // namespace zavro
