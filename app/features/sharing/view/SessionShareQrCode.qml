import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Sharing

// A text as a QR code of 180 on a white card with a white margin of 12, so that it scans in the
// dark theme too. A tap opens the same code on a full-window white page over everything.
Rectangle {
    id: root

    property string text: ""

    // The card is white in both themes: a camera reads dark modules on white.
    color: "white"
    radius: 12
    implicitWidth: 204
    implicitHeight: 204
    border.width: root.Theme.current.dark ? 0 : 1
    border.color: root.Theme.current.outline

    QrCodeItem {
        anchors.fill: parent
        anchors.margins: 12
        text: root.text
    }

    MouseArea {
        id: expand
        objectName: "sharing.session_share.qr_expand_button"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: expanded.open()
        ToolTip.visible: expand.containsMouse
        ToolTip.delay: 600
        ToolTip.text: qsTr("Enlarge QR code")
    }

    Popup {
        id: expanded
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        modal: true
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        background: Rectangle {
            color: "white"
        }
        contentItem: Item {
            objectName: "sharing.session_share.qr_expanded_page"
            QrCodeItem {
                readonly property real side: Math.min(parent.width, parent.height) - 64
                anchors.centerIn: parent
                width: side
                height: side
                text: root.text
            }
            ToolButton {
                objectName: "sharing.session_share.qr_close_button"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 12
                width: 44
                height: 44
                onClicked: expanded.close()
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Close QR code")
                contentItem: MdiIcon {
                    codePoint: 0xF0156 // close
                    size: 26
                    // The page is white in both themes.
                    color: "black"
                }
            }
        }
    }
}
