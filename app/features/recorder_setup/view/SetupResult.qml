import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The end of a run: ready ("Done") or failed ("Try again", "Cancel").
Item {
    id: root

    property bool success: true
    property string title
    property string text

    signal confirmed()
    signal cancelled()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 460)
        spacing: 14
        MdiIcon {
            Layout.alignment: Qt.AlignHCenter
            codePoint: root.success ? 0xF05E0 : 0xF0028
            size: 72
            color: root.success ? root.Theme.current.primary : root.Theme.current.error
        }
        AppLabel {
            Layout.fillWidth: true
            text: root.title
            horizontalAlignment: Text.AlignHCenter
            color: root.Theme.current.onSurface
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        AppLabel {
            Layout.fillWidth: true
            text: root.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 14
        }
        AppButton {
            objectName: root.success ? "recorder_setup.done.finish_button"
                                     : "recorder_setup.failed.retry_button"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: root.success ? qsTr("Done") : qsTr("Try again")
            onClicked: root.confirmed()
        }
        AppButton {
            objectName: "recorder_setup.failed.cancel_button"
            visible: !root.success
            Layout.fillWidth: true
            variant: AppButton.Outlined
            text: qsTr("Cancel")
            onClicked: root.cancelled()
        }
    }
}
