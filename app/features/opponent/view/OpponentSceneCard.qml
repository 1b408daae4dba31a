pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One scene of the opponent page: a dense card with the camera avatar, the title (or the stored
// time), the game and the length, and up to three tag chips. It has no tap action.
Rectangle {
    id: card

    required property string rowId
    required property string title
    required property string subtitle
    required property list<string> chips

    objectName: "opponent.scene." + card.rowId
    height: 56
    radius: 10
    color: card.Theme.current.surface
    border.color: card.Theme.current.cardBorder
    border.width: 1

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12

        // The theme has no primary container colour: primary, with the icon in the surface's
        // colour, which is what reads on it in both themes.
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: card.Theme.current.primary
            MdiIcon {
                anchors.centerIn: parent
                // video-outline
                codePoint: 0xF0BDC
                size: 22
                color: card.Theme.current.surface
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppLabel {
                objectName: "opponent.scene.title." + card.rowId
                Layout.fillWidth: true
                text: card.title
                font.pixelSize: 14
                font.weight: Font.Medium
                color: card.Theme.current.onSurface
                elide: Text.ElideRight
            }
            AppLabel {
                objectName: "opponent.scene.subtitle." + card.rowId
                Layout.fillWidth: true
                visible: text.length > 0
                text: card.subtitle
                font.pixelSize: 12
                color: card.Theme.current.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
        Flow {
            objectName: "opponent.scene.chips." + card.rowId
            Layout.maximumWidth: card.width * 0.45
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            visible: card.chips.length > 0
            Repeater {
                model: card.chips
                Rectangle {
                    id: chip
                    required property string modelData
                    required property int index
                    width: chipText.implicitWidth + 14
                    height: 22
                    radius: 11
                    color: card.Theme.current.surfaceVariant
                    border.color: card.Theme.current.outline
                    border.width: 1
                    AppLabel {
                        id: chipText
                        objectName: "opponent.scene.chip." + card.rowId + "." + chip.index
                        anchors.centerIn: parent
                        text: chip.modelData
                        font.pixelSize: 11
                        color: card.Theme.current.onSurfaceVariant
                    }
                }
            }
        }
    }
}
