#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the workspace's views tell apart, so that they compare against
/// `SceneContainerKinds.PreviewFailure` rather than against a name. QML knows every value of the
/// namespace by its name alone, so the names do not repeat across its enums.
namespace scene_container_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(SceneContainerKinds)

/// What stands over the start recording dialog's preview: nothing, a spinner or the failure.
enum class PreviewState { PreviewNone, PreviewLoading, PreviewFailure };
Q_ENUM_NS(PreviewState)

/// Why a recording did not start, as the start recording dialog tells it.
enum class StartFailure {
    StartSessionDeleted,
    StartCameraBusy,
    StartCouldNotStart,
    StartNotAllowed
};
Q_ENUM_NS(StartFailure)

/// What the workspace route shows: a container the App cannot open, a session through its gate,
/// or any other container's workspace page.
enum class RouteKind { InvalidRoute, SessionRoute, ScenesRoute };
Q_ENUM_NS(RouteKind)

/// The share link of an imported session: it works, or why it no longer does.
enum class LinkState { LinkWorks, LinkDeactivated, LinkClaimed, LinkUnavailable };
Q_ENUM_NS(LinkState)

/// Whether the page shows its video: shown, not yet known (the session's release state is not
/// loaded), or not released to this viewer.
enum class VideoGate { VideoShown, VideoUnknown, VideoNotReleased };
Q_ENUM_NS(VideoGate)

/// Why the scene menu shows no scene although the container has some.
enum class EmptyHint { NoEmptyHint, HiddenTagsHint, FiltersHint };
Q_ENUM_NS(EmptyHint)

/// What the properties panel edits.
enum class EditedEvent { NothingEdited, SceneEdited, ActionEdited };
Q_ENUM_NS(EditedEvent)

/// Which view the voice panel shows: none (no voice here), the channels, or the joined channel.
enum class VoicePanelView { NoVoicePanel, VoiceChannels, VoiceActive };
Q_ENUM_NS(VoicePanelView)

/// The mode of the session page the workspace shows; none while no session page is loaded.
enum class SessionMode { NoSessionMode, MediaMode, LiveTaggingMode, TacticsMode };
Q_ENUM_NS(SessionMode)

/// The drawing of a scene button of the seek bar.
enum class SeekBarGlyph { AddSceneGlyph, ConfirmGlyph, CancelGlyph, SetStartGlyph, SetEndGlyph };
Q_ENUM_NS(SeekBarGlyph)
} // namespace scene_container_kinds

using scene_container_kinds::EditedEvent;
using scene_container_kinds::EmptyHint;
using scene_container_kinds::LinkState;
using scene_container_kinds::PreviewState;
using scene_container_kinds::RouteKind;
using scene_container_kinds::SessionMode;
using scene_container_kinds::StartFailure;
using scene_container_kinds::VideoGate;
using scene_container_kinds::VoicePanelView;

} // namespace zavro
