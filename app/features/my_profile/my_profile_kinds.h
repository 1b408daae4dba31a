#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the profile views tell apart, compared in QML as `MyProfileKinds.<Kind>`.
namespace my_profile_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(MyProfileKinds)

/// What the profile page shows.
enum class ProfileView { ProfileLoading, ProfileLoaded, ProfileError };
Q_ENUM_NS(ProfileView)

/// The coach's approval of a link to a roster slot.
enum class SlotApproval { Approved, PendingApproval, Rejected };
Q_ENUM_NS(SlotApproval)
} // namespace my_profile_kinds

using my_profile_kinds::ProfileView;
using my_profile_kinds::SlotApproval;

} // namespace zavro
