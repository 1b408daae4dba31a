pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The components the App is built from, each with its licence.
ThemedDialog {
    id: root
    objectName: "settings.about.licenses_dialog"

    required property string appVersion

    title: qsTr("Open source licenses")
    width: Math.min(520, Overlay.overlay ? Overlay.overlay.width - 48 : 520)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: ColumnLayout {
        spacing: 10
        AppLabel {
            Layout.fillWidth: true
            text: "Zavro " + root.appVersion
            font.pixelSize: 14
            color: root.Theme.current.onSurfaceVariant
        }
        ListView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 360)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: [["Qt 6", "LGPL-3.0"], ["QCoro", "MIT"], ["SQLite", "Public Domain"],
                ["SQLiteCpp", "MIT"], ["nlohmann/json", "MIT"], ["libmpv", "LGPL-2.1+"],
                ["FFmpeg", "LGPL-2.1+"], ["GStreamer", "LGPL-2.1+"], ["libnice", "LGPL-2.1"],
                ["WebRTC Audio Processing", "BSD-3-Clause"], ["libqrencode", "LGPL-2.1+"],
                ["ZXing-C++", "Apache-2.0"], ["libzip", "BSD-3-Clause"],
                ["QtKeychain", "BSD-3-Clause"], ["Material Design Icons", "Apache-2.0"]]
            delegate: RowLayout {
                required property var modelData
                width: ListView.view.width
                height: 32
                AppLabel {
                    Layout.fillWidth: true
                    text: parent.modelData[0]
                    color: root.Theme.current.onSurface
                    font.pixelSize: 14
                }
                AppLabel {
                    text: parent.modelData[1]
                    color: root.Theme.current.onSurfaceVariant
                    font.pixelSize: 13
                }
            }
        }
    }
    footer: Item {
        implicitHeight: 64
        AppButton {
            objectName: "settings.about.licenses_dialog.close"
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Close")
            onClicked: root.close()
        }
    }
}
