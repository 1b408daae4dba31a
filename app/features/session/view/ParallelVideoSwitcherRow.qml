pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Zavro.Workspace
import Zavro.Shared

// The row of the session's other cameras above the player controls: one tile per camera at the
// moment now playing; a tap switches to it. A tile that cannot be tapped says why.
ListView {
    id: root

    required property ParallelVideoSwitcherController switcher

    readonly property bool wide: root.width >= 600

    objectName: "session.player.parallel_video_switcher"
    orientation: ListView.Horizontal
    spacing: 8
    height: root.wide ? 90 : 63
    interactive: contentWidth > width
    clip: true
    model: root.switcher !== null ? root.switcher.tiles : null

    delegate: Item {
        id: tile

        required property string mediaId
        required property string name
        required property string label
        required property bool live
        required property bool tappable
        required property string frame
        required property string thumbnail

        objectName: "session.player.parallel_video_thumbnail." + tile.mediaId
        width: root.wide ? 160 : 112
        height: root.height
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Switch to %1").arg(tile.name)

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Qt.rgba(root.Theme.current.videoShade.r, root.Theme.current.videoShade.g, root.Theme.current.videoShade.b, 0.38)
        }
        // The camera at the moment playing: its preview frame (the last one stays while the next
        // loads), else the video's thumbnail, else a camera glyph.
        Item {
            id: picture
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            readonly property string source: tile.frame.length > 0 ? tile.frame : tile.thumbnail
            Image {
                id: image
                objectName: "session.player.parallel_video_frame." + tile.mediaId
                anchors.fill: parent
                source: picture.source
                fillMode: Image.PreserveAspectCrop
                asynchronous: tile.frame.length === 0
                cache: false
                sourceSize.height: tile.frame.length === 0 ? Math.ceil(tile.height * Screen.devicePixelRatio) : 0
                visible: status === Image.Ready
            }
        }
        WorkspaceGlyph {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -8
            width: 28
            height: 28
            // Also where the thumbnail did not load (an address the App does not load from).
            visible: image.status === Image.Null || image.status === Image.Error
            kind: "videocam"
            color: Qt.rgba(root.Theme.current.onVideo.r, root.Theme.current.onVideo.g, root.Theme.current.onVideo.b, 0.7)
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.color: area.containsMouse && tile.tappable ? "white" : Qt.rgba(root.Theme.current.onVideo.r, root.Theme.current.onVideo.g, root.Theme.current.onVideo.b, 0.24)
            border.width: 1
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "black"
            opacity: 0.55
            visible: !tile.tappable
        }
        AppLabel {
            objectName: "session.player.parallel_video_label." + tile.mediaId
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 5
            anchors.rightMargin: 5
            anchors.bottomMargin: 4
            text: tile.label.length > 0 ? tile.label : tile.name
            color: "white"
            font.pixelSize: 11
            elide: Text.ElideRight
            style: Text.Outline
            styleColor: Qt.rgba(root.Theme.current.videoShade.r, root.Theme.current.videoShade.g, root.Theme.current.videoShade.b, 0.7)
        }
        Rectangle {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 4
            visible: tile.live
            width: liveText.implicitWidth + 8
            height: liveText.implicitHeight + 4
            radius: 4
            color: root.Theme.current.liveMarker
            Label {
                id: liveText
                anchors.centerIn: parent
                text: "Live"
                color: "white"
                font.pixelSize: 9
                font.bold: true
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            enabled: tile.tappable
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: root.switcher.tap(tile.mediaId)
        }
    }
}
