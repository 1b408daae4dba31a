pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The loaded session download dialog's column: the switch, the connectivity warning while no
// required source is reachable, the overall progress with its pills, and the delete button once
// anything is downloaded.
ColumnLayout {
    id: root

    required property SessionDownloadDialogModel model

    signal deleteRequested

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: qsTr("Enable Downloads")
            color: root.Theme.current.onSurface
            wrapMode: Text.WordWrap
        }
        AppSwitch {
            objectName: "shared.session_download_dialog.enable_download_switch"
            text: qsTr("Enable Downloads")
            checked: root.model.downloadEnabled
            enabled: !root.model.deleting
            // The state holder decides; the switch shows what it says.
            onToggled: {
                checked = Qt.binding(() => root.model.downloadEnabled);
                root.model.toggleDownload();
            }
        }
    }

    RowLayout {
        objectName: "shared.session_download_dialog.connectivity_warning"
        visible: root.model.showConnectivityWarning
        opacity: 0.7
        spacing: 6
        Label {
            text: "☁"
            color: root.Theme.current.error
        }
        AppLabel {
            objectName: "shared.session_download_dialog.connectivity_warning.text"
            Layout.fillWidth: true
            text: root.model.connectivityWarning
            color: root.Theme.current.error
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
    }

    DownloadOverallProgress {
        Layout.fillWidth: true
        model: root.model
        keyPrefix: "shared.session_download_dialog"
    }

    AppButton {
        objectName: "shared.session_download_dialog.delete_files_button"
        visible: root.model.showDeleteButton
        enabled: !root.model.deleting
        variant: AppButton.Outlined
        text: qsTr("Delete Files")
        textColor: root.Theme.current.error
        leftPadding: root.model.deleting ? 32 : 16
        rightPadding: 16
        onClicked: root.deleteRequested()
        BusyIndicator {
            objectName: "shared.session_download_dialog.delete_files_button.spinner"
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            visible: root.model.deleting
            running: visible
        }
    }
}
