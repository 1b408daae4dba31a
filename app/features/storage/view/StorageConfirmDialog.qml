import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// A yes-or-no question before local data is deleted: Cancel answers no, the red button yes.
ThemedDialog {
    id: root

    required property string keyPrefix
    property string body
    property string confirmText: qsTr("Delete")

    signal answered(bool confirmed)

    objectName: root.keyPrefix
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: Label {
        objectName: root.keyPrefix + ".body"
        text: root.body
        color: root.Theme.current.onSurface
        wrapMode: Text.WordWrap
        lineHeight: 1.15
    }
    footer: Item {
        implicitHeight: 72
        RowLayout {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            AppButton {
                objectName: root.keyPrefix + ".cancel_button"
                variant: "outlined"
                text: qsTr("Cancel")
                onClicked: {
                    root.close();
                    root.answered(false);
                }
            }
            AppButton {
                objectName: root.keyPrefix + ".confirm_button"
                text: root.confirmText
                background: Rectangle {
                    radius: height / 2
                    color: root.Theme.current.error
                }
                onClicked: {
                    root.close();
                    root.answered(true);
                }
            }
        }
    }
}
