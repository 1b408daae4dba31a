#pragma once

#include <string>

namespace zavro {

class ServiceLocator;
enum class Permission;

/// Whether the signed-in user may tag live in a session of the team `entityId` right now: the
/// right to tag live in the session scope of the team and of the connected box (none unless a
/// box is connected). Without a permission context in the locator nothing restricts tagging and
/// the answer is true; with a context but without the rule set it is false. The caller asks again
/// when the box link or the context changes.
bool canLiveTagInSession(ServiceLocator &locator, const std::string &entityId);

/// The same check for any right in a session of the team `entityId` (creating scenes, say).
bool mayInSession(ServiceLocator &locator, Permission permission, const std::string &entityId);

} // namespace zavro
