pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Tactics

// The selected board's background: no background, the sport's built-in pictures and the team's
// own, in 2, 3 or 4 columns by width. A tap sets the background and closes the sheet.
Popup {
    id: root

    required property TacticsBoardCubit cubit
    readonly property int columns: root.cubit.backgroundColumns(grid.width)
    readonly property real optionWidth: (grid.width - 8 * (root.columns - 1)) / root.columns

    function openSheet() {
        root.cubit.takeBackgroundOptions();
        root.open();
    }

    parent: Overlay.overlay
    x: (parent.width - width) / 2
    y: parent.height - height
    width: Math.min(760, parent.width)
    height: Math.min(content.implicitHeight + 40, parent.height * 0.8)
    modal: true
    focus: true
    padding: 20
    background: Rectangle {
        radius: 16
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight
        clip: true
        Column {
            id: content
            width: parent.width
            spacing: 12
            Label {
                text: qsTr("Background")
                font.pixelSize: 18
                font.bold: true
                color: root.Theme.current.onSurface
            }
            Flow {
                id: grid
                objectName: "tactics.background_sheet.grid"
                width: parent.width
                spacing: 8
                Repeater {
                    model: root.cubit.backgroundOptions
                    delegate: Rectangle {
                        id: option
                        required property string rowId
                        required property string reference
                        required property string label
                        required property bool selected
                        /// A `tacticsPicture`.
                        required property var picture
                        objectName: option.rowId
                        width: root.optionWidth
                        height: preview.height + 36
                        radius: 10
                        color: root.Theme.current.surface
                        border.width: option.selected ? 2 : 1
                        border.color: option.selected ? root.Theme.current.primary
                                                                : root.Theme.current.outline
                        Accessible.role: Accessible.Button
                        Accessible.name: caption.text
                        Accessible.checked: option.selected

                        TacticsBackgroundImage {
                            id: preview
                            x: 6
                            y: 6
                            width: parent.width - 12
                            height: width * 1040 / 1600
                            picture: option.picture
                        }
                        AppLabel {
                            id: caption
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: 8
                            text: (option.selected ? "✓ " : "")
                                  + (option.reference === "" ? qsTr("No background")
                                                                       : option.label)
                            elide: Text.ElideRight
                            color: root.Theme.current.onSurface
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                root.cubit.setSelectedBackground(option.reference);
                                root.close();
                            }
                        }
                    }
                }
            }
        }
    }
}
