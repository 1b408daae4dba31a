#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the box page's views tell apart, so that they compare against
/// `BoxKinds.AppTooOld` rather than against a name.
namespace box_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(BoxKinds)

/// How this App and the connected box's software fit: not known yet, or which side is too old.
enum class Compatibility { CompatibilityUnknown, Compatible, RecorderTooOld, AppTooOld };
Q_ENUM_NS(Compatibility)

/// What the video area shows: nothing chosen, a camera's live picture or a recording.
enum class Selection { NoSelection, CameraSelection, RecordingSelection };
Q_ENUM_NS(Selection)

/// The player's overlay: none, loading, or the failure view.
enum class PlayerStatus { PlayerShowing, PlayerLoading, PlayerFailed };
Q_ENUM_NS(PlayerStatus)

/// A camera's state as the box reports it; only a ready camera can be shown.
enum class CameraStatus {
    CameraDiscovered,
    CameraReady,
    CameraAuthenticationFailed,
    CameraNotReachable,
    CameraStreamNotFound,
    CameraConnectionRefused,
    CameraUnknownError,
    CameraOffline
};
Q_ENUM_NS(CameraStatus)

/// A recording card's state icon: a recording that was aborted, one that finished, or one that
/// still runs.
enum class RecordingMark { RecordingAborted, RecordingFinished, RecordingRunning };
Q_ENUM_NS(RecordingMark)

/// The side bar the rail has open: none, or one of its entries.
enum class Panel {
    NoPanel,
    CamerasPanel,
    RecordingsPanel,
    StoragePanel,
    OrgPairingPanel,
    EntitiesPanel,
    InputPanel,
    ConfigPanel,
    RouterPanel
};
Q_ENUM_NS(Panel)
} // namespace box_kinds

} // namespace zavro
