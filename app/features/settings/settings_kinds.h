#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the settings views tell apart, compared in QML as `SettingsKinds.<Kind>`.
namespace settings_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(SettingsKinds)

/// What the update check dialog shows.
enum class UpdateCheckView { Checking, UpdateAvailable, CheckFailed, UpToDate };
Q_ENUM_NS(UpdateCheckView)

/// The saved logs as the diagnostics section last read them.
enum class LogStatus {
    /// Not read yet.
    LogsPending,
    /// They cannot be read, or the writer met a write error.
    LogsFailed,
    /// There are no log files.
    NoLogs,
    LogsReady,
};
Q_ENUM_NS(LogStatus)

/// The note under the diagnostics section's save button.
enum class SaveMessage { NoSaveMessage, Saved, SaveFailed };
Q_ENUM_NS(SaveMessage)

/// An optional feature on the features page.
enum class FeatureKind {
    SessionStatsFeature,
    TacticsBoardsFeature,
    ExternalPresentationFeature,
    VoiceChannelsFeature,
    PlaybackV2Feature,
};
Q_ENUM_NS(FeatureKind)

/// A group of the features page, in the page's order.
enum class FeatureCategoryKind {
    SessionFeatures,
    TeamFeatures,
    PersonalFeatures,
    DiagnosticsFeatures,
};
Q_ENUM_NS(FeatureCategoryKind)
} // namespace settings_kinds

using settings_kinds::FeatureCategoryKind;
using settings_kinds::FeatureKind;
using settings_kinds::LogStatus;
using settings_kinds::SaveMessage;
using settings_kinds::UpdateCheckView;

} // namespace zavro
