pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Sharing

// The sheet that links a game the other team's coach shared to one of the user's teams: the
// team, an existing game of it (with or without the shared events) or a new one. It shows while
// `cubit` is set; the owner clears it to close the sheet.
Item {
    id: root

    property AcceptOpponentShareCubit cubit
    readonly property int phase: root.cubit ? root.cubit.phase : -1

    signal dismissed()

    onCubitChanged: {
        if (root.cubit)
            sheet.open();
        else
            sheet.close();
    }

    Popup {
        id: sheet
        parent: Overlay.overlay
        width: parent ? Math.min(560, parent.width) : 560
        height: Math.min(content.implicitHeight + topPadding + bottomPadding,
                         parent ? parent.height - 24 : 640)
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        modal: true
        focus: true
        padding: 20
        topPadding: 10
        closePolicy: Popup.CloseOnEscape
        onClosed: root.dismissed()

        Behavior on height {
            NumberAnimation {
                duration: 200
            }
        }
        Overlay.modal: Rectangle {
            color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
        }
        background: Rectangle {
            color: root.Theme.current.surface
            radius: 16
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 16
                color: root.Theme.current.surface
            }
        }

        ColumnLayout {
            id: content
            objectName: "sharing.accept.sheet"
            anchors.fill: parent
            spacing: 8

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 8
                width: 36
                height: 4
                radius: 2
                color: root.Theme.current.outline
            }

            BusyIndicator {
                objectName: "sharing.accept.submitting"
                Layout.alignment: Qt.AlignHCenter
                Layout.margins: 24
                visible: root.phase === AcceptOpponentShareCubit.Submitting
                running: visible
            }

            AcceptOpponentShareForm {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: root.phase === AcceptOpponentShareCubit.Form
                cubit: root.cubit
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                visible: root.phase === AcceptOpponentShareCubit.Failure
                spacing: 12
                MdiIcon {
                    Layout.alignment: Qt.AlignHCenter
                    codePoint: 0xF0028 // alert-circle
                    size: 40
                    color: root.Theme.current.error
                }
                AppLabel {
                    objectName: root.cubit ? "sharing.accept.failure." + root.cubit.failureKeyId : ""
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: root.cubit ? root.cubit.failureText : ""
                    color: root.Theme.current.onSurface
                    font.pixelSize: 15
                }
                Button {
                    objectName: "sharing.accept.back_button"
                    Layout.alignment: Qt.AlignHCenter
                    flat: true
                    text: qsTr("Back")
                    onClicked: root.cubit.backToForm()
                }
            }
        }
    }
}
