pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.SportEngine

// The sheet in which the operator names the player of a match event: the candidates of the
// team, the current one ticked, and "No player" when the event already has one. It answers its
// model and closes; a tap outside or Escape dismisses it without an answer.
Popup {
    id: root

    required property AthletePickerSheetModel picker

    // Over the whole window, at its bottom edge, wherever it is declared.
    parent: Overlay.overlay
    readonly property Item window: root.parent

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: root.window ? Math.round((root.window.width - width) / 2) : 0
    y: root.window ? root.window.height - height : 0
    width: root.window ? Math.min(root.window.width, 560) : 560
    height: root.window ? Math.min(implicitHeight, root.window.height * 0.7) : implicitHeight
    padding: 20
    bottomPadding: 24

    Component.onCompleted: root.open()
    onClosed: {
        if (root.picker)
            root.picker.dismiss();
    }

    Connections {
        target: root.picker
        function onFinished() {
            root.close();
        }
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }
    background: Rectangle {
        radius: 20
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
        // Square at the window's bottom edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 20
            color: root.Theme.current.surface
        }
    }

    contentItem: ColumnLayout {
        objectName: "sport_engine.athlete_picker"
        spacing: 8

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 36
            Layout.preferredHeight: 4
            radius: 2
            color: root.Theme.current.outline
        }
        AppLabel {
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: root.picker ? root.picker.title : ""
            font.pixelSize: 18
            font.bold: true
            color: root.Theme.current.onSurface
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            visible: running
            running: root.picker !== null && root.picker.loading
        }
        Label {
            objectName: "sport_engine.athlete_picker.empty"
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            visible: root.picker !== null && !root.picker.loading && root.picker.options.count === 0
            text: qsTr("No squad available for this team.")
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: root.Theme.current.onSurfaceVariant
        }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.picker ? root.picker.options : null
            delegate: AthletePickerRow {
                id: option
                required property string athleteId
                required property string label
                required current
                width: ListView.view.width
                objectName: "sport_engine.athlete_picker.option." + option.athleteId
                text: option.label
                glyph: option.current ? 0xF012C : 0
                onClicked: root.picker.choose(option.athleteId)
            }
        }
        AthletePickerRow {
            objectName: "sport_engine.athlete_picker.clear"
            Layout.fillWidth: true
            visible: root.picker !== null && root.picker.clearOffered
            text: qsTr("No player")
            glyph: 0xF0015
            leading: true
            onClicked: root.picker.clear()
        }
    }
}
