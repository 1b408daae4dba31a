pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The question before a link is undone; only "Unlink" answers yes.
Item {
    id: root

    property string slotId: ""
    property string teamName: ""
    signal confirmed(string slotId)

    function ask(slotId, teamName) {
        root.slotId = slotId;
        root.teamName = teamName;
        sheet.open();
    }

    Popup {
        id: sheet
        parent: Overlay.overlay
        width: parent ? Math.min(520, parent.width) : 520
        height: content.implicitHeight + topPadding + bottomPadding
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        modal: true
        focus: true
        padding: 24
        topPadding: 10
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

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
            objectName: "my_profile.unlink_confirm.sheet"
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 36
                height: 4
                radius: 2
                color: root.Theme.current.outline
            }
            Label {
                objectName: "my_profile.unlink_confirm.title"
                Layout.fillWidth: true
                text: qsTr("Really unlink?")
                color: root.Theme.current.onSurface
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            AppLabel {
                objectName: "my_profile.unlink_confirm.text"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: qsTr("You will no longer appear as a player in %1 and lose access to your highlights from this team.")
                          .arg(root.teamName)
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 15
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 12
                Item {
                    Layout.fillWidth: true
                }
                AppButton {
                    objectName: "my_profile.unlink_confirm.cancel_button"
                    variant: AppButton.Text
                    text: qsTr("Cancel")
                    onClicked: sheet.close()
                }
                AppButton {
                    objectName: "my_profile.unlink_confirm.confirm_button"
                    fillColor: root.Theme.current.error
                    text: qsTr("Unlink")
                    onClicked: {
                        sheet.close();
                        root.confirmed(root.slotId);
                    }
                }
            }
        }
    }
}
