import QtQuick
import QtQuick.Controls
import Zavro

// The two buttons at the foot of a collection dialog: a text button that cancels and a filled
// one that confirms, right-aligned on the dialog's own background.
Item {
    id: root

    required property string cancelText
    required property string confirmText
    property string cancelKey
    property string confirmKey
    signal cancelled
    signal confirmed

    implicitHeight: buttons.implicitHeight + 28

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 8
        spacing: 8

        Button {
            id: cancel
            objectName: root.cancelKey
            flat: true
            leftPadding: 16
            rightPadding: 16
            contentItem: Label {
                text: root.cancelText
                color: root.Theme.current.primary
                font.pixelSize: 14
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: 36
                radius: 18
                color: cancel.down || cancel.hovered ? Qt.alpha(root.Theme.current.primary, 0.12)
                                                     : "transparent"
            }
            onClicked: root.cancelled()
        }
        Button {
            id: confirm
            objectName: root.confirmKey
            leftPadding: 20
            rightPadding: 20
            contentItem: Label {
                text: root.confirmText
                color: "white"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: 36
                radius: 18
                color: confirm.down ? Qt.darker(root.Theme.current.primary, 1.2)
                                    : confirm.hovered ? Qt.lighter(root.Theme.current.primary, 1.1)
                                                      : root.Theme.current.primary
            }
            onClicked: root.confirmed()
        }
    }
}
