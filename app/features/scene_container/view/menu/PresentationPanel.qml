pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// The "Presentation" panel: the external display's status, the button that starts or stops the
// presentation and the one that looks for displays again.
MenuScaffold {
    id: root

    required property PresentationMenuController presentation

    objectName: "scene_container.menu.presentation"
    title: qsTr("Presentation")

    Column {
        visible: !root.presentation.available
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8
        MdiIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: 0xF0D90
            size: 40
            color: root.Theme.current.mutedIcon
        }
        AppLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.presentation.statusTitle
            font.bold: true
            color: root.Theme.current.onSurface
        }
        AppLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.presentation.statusText
            font.pixelSize: 12
            color: root.Theme.current.onSurfaceVariant
        }
    }

    Flickable {
        visible: root.presentation.available
        anchors.fill: parent
        anchors.margins: 12
        contentHeight: content.implicitHeight
        clip: true

        Column {
            id: content
            width: parent.width
            spacing: 12

            Rectangle {
                objectName: "presentation.status_card"
                width: parent.width
                height: cardRow.implicitHeight + 24
                radius: 12
                color: "transparent"
                border.color: root.Theme.current.outline
                Row {
                    id: cardRow
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 12
                    MdiIcon {
                        codePoint: root.presentation.presenting ? 0xF0ECF : 0xF0379
                        size: 28
                        color: root.presentation.presenting ? root.Theme.current.primary
                                                            : root.Theme.current.onSurfaceVariant
                    }
                    Column {
                        width: parent.width - 40
                        spacing: 4
                        AppLabel {
                            objectName: "presentation.status_title"
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: root.presentation.statusTitle
                            font.bold: true
                            color: root.Theme.current.onSurface
                        }
                        AppLabel {
                            objectName: "presentation.status_text"
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: root.presentation.statusText
                            font.pixelSize: 12
                            color: root.Theme.current.onSurfaceVariant
                        }
                    }
                }
            }
            AppLabel {
                objectName: "presentation.error"
                visible: root.presentation.error.length > 0
                width: parent.width
                wrapMode: Text.WordWrap
                text: root.presentation.error
                color: root.Theme.current.error
            }
            AppButton {
                objectName: "presentation.present_button"
                width: parent.width
                enabled: root.presentation.mainEnabled
                text: root.presentation.mainLabel
                busy: root.presentation.busy
                onClicked: root.presentation.toggle()
            }
            AppButton {
                objectName: "presentation.rescan_button"
                width: parent.width
                variant: AppButton.Text
                enabled: !root.presentation.busy
                text: qsTr("Rescan displays")
                onClicked: root.presentation.rescan()
            }
        }
    }
}
