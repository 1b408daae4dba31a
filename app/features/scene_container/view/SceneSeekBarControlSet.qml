pragma ComponentBehavior: Bound
import QtQml
import QtQuick
import Zavro.Shared
import Zavro.Workspace
import Zavro.VideoPlayer

// The scene buttons the session player puts into its seek bar, as the seek bar's custom controls:
// the creation dialog's button while nothing is marked or edited, confirm and cancel while a new
// scene's range is marked, set start and set end while a scene is edited.
QtObject {
    id: root

    property SceneSeekBarControls controls: null

    readonly property ZavroVideoPlayerCustomControl create: ZavroVideoPlayerCustomControl {
        shown: root.controls !== null && root.controls.creationShown
        fitsCompactBar: true
        delegate: Component {
            SceneSeekBarButton {
                objectName: "session.scene_creation.open_dialog_button"
                glyph: SceneContainerKinds.AddSceneGlyph
                onPressed: root.controls.openCreation()

                // Notices stay clear of the button.
                AppNoticeInsetReservation {
                    anchors.fill: parent
                    edge: AppNoticeInsetReservation.Bottom
                }
            }
        }
    }
    readonly property ZavroVideoPlayerCustomControl confirm: ZavroVideoPlayerCustomControl {
        shown: root.controls !== null && root.controls.rangeShown
        fitsCompactBar: true
        delegate: Component {
            SceneSeekBarButton {
                objectName: "session.scene_creation.confirm_range_button"
                glyph: SceneContainerKinds.ConfirmGlyph
                onPressed: root.controls.confirmRange()
            }
        }
    }
    readonly property ZavroVideoPlayerCustomControl cancel: ZavroVideoPlayerCustomControl {
        shown: root.controls !== null && root.controls.rangeShown
        fitsCompactBar: true
        delegate: Component {
            SceneSeekBarButton {
                objectName: "session.scene_creation.cancel_range_button"
                glyph: SceneContainerKinds.CancelGlyph
                onPressed: root.controls.cancelRange()
            }
        }
    }
    readonly property ZavroVideoPlayerCustomControl setStart: ZavroVideoPlayerCustomControl {
        shown: root.controls !== null && root.controls.editShown
        delegate: Component {
            SceneSeekBarButton {
                objectName: "session.scene_edit.set_start_button"
                glyph: SceneContainerKinds.SetStartGlyph
                active: root.controls !== null && root.controls.setStartEnabled
                onPressed: root.controls.setStart()
            }
        }
    }
    readonly property ZavroVideoPlayerCustomControl setEnd: ZavroVideoPlayerCustomControl {
        shown: root.controls !== null && root.controls.editShown
        delegate: Component {
            SceneSeekBarButton {
                objectName: "session.scene_edit.set_end_button"
                glyph: SceneContainerKinds.SetEndGlyph
                active: root.controls !== null && root.controls.setEndEnabled
                onPressed: root.controls.setEnd()
            }
        }
    }
}
