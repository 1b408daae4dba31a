#pragma once

#include <memory>
#include <string>

namespace zavro {

class PermissionContextSource;
class PermissionService;
class ZavroBoxStateSource;
enum class Permission;

/// What a right in a session is decided from: the user's permission context, the rule set and
/// the box (whose connected recorder joins the session scope). The App fills all three; a test
/// may leave one empty.
struct SessionRights
{
    std::shared_ptr<PermissionContextSource> contexts;
    std::shared_ptr<PermissionService> rules;
    std::shared_ptr<ZavroBoxStateSource> box;
};

/// Whether the signed-in user may tag live in a session of the team `entityId` right now: the
/// right to tag live in the session scope of the team and of the connected box (none unless a
/// box is connected). Without a permission context nothing restricts tagging and the answer is
/// true; with a context but without the rule set it is false. The caller asks again when the box
/// link or the context changes.
bool canLiveTagInSession(const SessionRights &rights, const std::string &entityId);

/// The same check for any right in a session of the team `entityId` (creating scenes, say).
bool mayInSession(const SessionRights &rights, Permission permission, const std::string &entityId);

} // namespace zavro
