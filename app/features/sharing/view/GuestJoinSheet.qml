pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Sharing

// Live from the pitch: the camera scans the opposing coach's offline code, the user confirms,
// and the App joins that box's Wi-Fi and its live recording. It closes by itself once the
// stream is stored; where the Wi-Fi cannot be joined here it shows the network and key to join
// by hand.
Popup {
    id: root

    property GuestJoinSheetModel model: null
    readonly property GuestJoinCubit cubit: root.model ? root.model.cubit : null
    readonly property int step: root.cubit ? root.cubit.step : SharingKinds.Scanning

    signal dismissed()

    onModelChanged: if (!root.model) root.close()
    onClosed: root.dismissed()

    parent: Overlay.overlay
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(560, parent.width) : 560
    height: parent ? Math.min(implicitHeight, parent.height - 24) : implicitHeight
    topPadding: 28
    bottomPadding: 20
    leftPadding: 20
    rightPadding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    palette.windowText: root.Theme.current.onSurface
    palette.text: root.Theme.current.onSurface

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }
    background: Rectangle {
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
        radius: 20
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: root.Theme.current.surface
        }
    }

    component Message: Column {
        id: message
        property int codePoint: 0
        property string text: ""
        property string buttonText: ""
        property string buttonKey: ""
        signal pressed()
        width: parent ? parent.width : 0
        spacing: 14
        topPadding: 8
        MdiIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: message.codePoint
            size: 36
            color: message.codePoint === 0xF05AA || message.codePoint === 0xF097F
                   ? message.Theme.current.error : message.Theme.current.onSurfaceVariant
        }
        AppLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: message.text
            font.pixelSize: 15
            color: message.Theme.current.onSurface
        }
        AppButton {
            objectName: message.buttonKey
            anchors.horizontalCenter: parent.horizontalCenter
            text: message.buttonText
            onClicked: message.pressed()
        }
    }

    component CopyRow: Rectangle {
        id: row
        property string label: ""
        signal copyRequested(string value)
        property string value: ""
        width: parent ? parent.width : 0
        height: 52
        radius: 10
        color: row.Theme.current.surfaceVariant
        AppLabel {
            id: rowLabel
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 56
            text: row.label
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: row.Theme.current.onSurfaceVariant
        }
        TextEdit {
            anchors.left: rowLabel.right
            anchors.right: copy.left
            anchors.verticalCenter: parent.verticalCenter
            readOnly: true
            selectByMouse: true
            text: row.value
            font.pixelSize: 16
            font.family: "monospace"
            color: row.Theme.current.onSurface
            selectionColor: row.Theme.current.primary
        }
        ToolButton {
            id: copy
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            onClicked: row.copyRequested(row.value)
            contentItem: MdiIcon {
                codePoint: 0xF018F // content-copy
                size: 20
                color: row.Theme.current.primary
            }
        }
    }

    contentItem: Column {
        objectName: "sharing.guest.sheet"
        spacing: 16

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Connect live from the pitch")
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: root.Theme.current.onSurface
        }

        // The scanner.
        Column {
            objectName: "sharing.guest.scanner"
            visible: root.step === SharingKinds.Scanning
            width: parent.width
            spacing: 12
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Scan the code from the opposing coach's app.")
                color: root.Theme.current.onSurfaceVariant
            }
            Rectangle {
                width: parent.width
                height: 280
                radius: 14
                color: root.Theme.current.cockpitBackground
                clip: true
                QrScannerPreview {
                    objectName: "sharing.guest.scan_preview"
                    anchors.fill: parent
                    scanner: root.model ? root.model.scanner : null
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 180
                    height: 180
                    radius: 16
                    color: "transparent"
                    border.width: 3
                    border.color: root.Theme.current.primary
                    opacity: 0.8
                }
            }
            AppButton {
                objectName: "sharing.guest.scan_cancel_button"
                anchors.horizontalCenter: parent.horizontalCenter
                variant: AppButton.Text
                text: qsTr("Cancel")
                onClicked: root.close()
            }
        }

        Message {
            objectName: "sharing.guest.scan_rejected"
            visible: root.step === SharingKinds.ScanRejected
            codePoint: 0xF0432 // qrcode
            text: root.cubit && root.cubit.problem === SharingKinds.UnsupportedVersion
                  ? qsTr("This code comes from a newer version of Zavro. Please update the app.")
                  : qsTr("The code could not be read.")
            buttonText: qsTr("Try again")
            buttonKey: "sharing.guest.scan_retry_button"
            onPressed: root.cubit.backToScanning()
        }

        // Confirm.
        Column {
            objectName: "sharing.guest.confirm"
            visible: root.step === SharingKinds.Confirming
            width: parent.width
            spacing: 12
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Watch live")
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
            }
            AppLabel {
                visible: text.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: root.cubit ? root.cubit.title : ""
                font.pixelSize: 15
                color: root.Theme.current.primary
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Zavro connects you to the WiFi of the opposing Zavro Box. Your internet stays untouched.")
                font.pixelSize: 13
                color: root.Theme.current.onSurfaceVariant
            }
            AppButton {
                objectName: "sharing.guest.scan_confirm_button"
                width: parent.width
                codePoint: 0xF05A9 // wifi
                text: qsTr("Connect")
                onClicked: root.cubit.confirm()
            }
            AppButton {
                objectName: "sharing.guest.confirm_cancel_button"
                anchors.horizontalCenter: parent.horizontalCenter
                variant: AppButton.Text
                text: qsTr("Cancel")
                onClicked: root.close()
            }
        }

        // Connecting, and the moment before the sheet closes.
        Item {
            objectName: "sharing.guest.connecting"
            visible: root.step === SharingKinds.Connecting || root.step === SharingKinds.Waiting || root.step === SharingKinds.Watching
            width: parent.width
            height: 160
            Column {
                anchors.centerIn: parent
                spacing: 10
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 32
                    height: 32
                    running: parent.visible
                    palette.dark: root.Theme.current.primary
                    palette.text: root.Theme.current.primary
                }
                Label {
                    text: qsTr("Connecting…")
                    color: root.Theme.current.onSurfaceVariant
                }
            }
        }

        // Join the Wi-Fi by hand.
        Column {
            objectName: "sharing.guest.manual_wifi"
            visible: root.step === SharingKinds.ManualWifi
            width: parent.width
            spacing: 12
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Please connect manually")
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Open the WiFi settings and join this network. Zavro keeps looking for the box.")
                font.pixelSize: 13
                color: root.Theme.current.onSurfaceVariant
            }
            CopyRow {
                objectName: "sharing.guest.manual_wifi_name"
                onCopyRequested: value => root.model.copy(value)
                label: qsTr("WiFi")
                value: root.cubit ? root.cubit.wifiName : ""
            }
            CopyRow {
                objectName: "sharing.guest.manual_wifi_key"
                onCopyRequested: value => root.model.copy(value)
                label: qsTr("Code")
                value: root.cubit ? root.cubit.wifiKey : ""
            }
            AppButton {
                objectName: "sharing.guest.manual_retry_button"
                width: parent.width
                text: qsTr("Try again")
                onClicked: root.cubit.confirm()
            }
        }

        Message {
            objectName: "sharing.guest.join_failed"
            visible: root.step === SharingKinds.JoinFailed
            readonly property bool expired: root.cubit !== null && root.cubit.problem === SharingKinds.KeyExpired
            codePoint: expired ? 0xF097F : 0xF05AA // lock-clock, wifi-off
            text: expired ? qsTr("The code has expired — please scan again.")
                          : qsTr("Connected to the WiFi, but the box does not answer.")
            buttonText: qsTr("Try again")
            buttonKey: "sharing.guest.failed_retry_button"
            onPressed: expired ? root.cubit.backToScanning() : root.cubit.confirm()
        }
    }
}
