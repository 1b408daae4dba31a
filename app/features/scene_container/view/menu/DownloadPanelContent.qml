import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Workspace

// The loaded download panel, scrollable: the switch, the mobile-data and connectivity warnings,
// the overall progress, the delete button (once anything is downloaded) and the diagnostics
// button. Everything but the warnings' settings button is disabled while the files go.
Flickable {
    id: root

    /// Turns null while the panel goes: its container deletes the model before the panel's
    /// Repeater deletes this content, whose bindings still run until then.
    required property SessionDownloadDialogModel downloads
    required property SceneContainerPageController page

    signal deleteRequested

    contentHeight: column.implicitHeight + 24
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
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
                objectName: "scene_container.download.enable_switch"
                text: qsTr("Enable Downloads")
                checked: root.downloads !== null && root.downloads.downloadEnabled
                enabled: root.downloads !== null && !root.downloads.deleting
                // The state holder decides; the switch shows what it says.
                onToggled: {
                    checked = Qt.binding(() => root.downloads !== null && root.downloads.downloadEnabled);
                    root.downloads.toggleDownload();
                }
            }
        }

        ColumnLayout {
            objectName: "scene_container.download.mobile_warning"
            Layout.fillWidth: true
            visible: root.downloads !== null && root.downloads.mobileBlocked
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                opacity: 0.9
                MdiIcon {
                    codePoint: 0xF0783
                    size: 18
                    color: root.Theme.current.error
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Downloads on mobile data are disabled")
                    color: root.Theme.current.error
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                }
            }
            Button {
                objectName: "scene_container.download.open_data_settings_button"
                flat: true
                text: qsTr("Open data settings")
                font.pixelSize: 12
                palette.buttonText: root.Theme.current.primary
                icon.width: 0
                leftPadding: 28
                onClicked: root.page.openDataSettings()
                MdiIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: 0xF0493
                    size: 16
                    color: root.Theme.current.primary
                }
            }
        }

        RowLayout {
            objectName: "scene_container.download.connectivity_warning"
            Layout.fillWidth: true
            visible: root.downloads !== null && root.downloads.showConnectivityWarning
            opacity: 0.7
            spacing: 6
            MdiIcon {
                codePoint: 0xF0165
                size: 18
                color: root.Theme.current.error
            }
            AppLabel {
                objectName: "scene_container.download.connectivity_warning.text"
                Layout.fillWidth: true
                text: root.downloads !== null ? root.downloads.connectivityWarning : ""
                color: root.Theme.current.error
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
        }

        DownloadOverallProgress {
            Layout.fillWidth: true
            model: root.downloads
            keyPrefix: "scene_container.download"
        }

        Button {
            objectName: "scene_container.download.delete_files_button"
            opacity: enabled ? 1 : 0.6
            visible: root.downloads !== null && root.downloads.showDeleteButton
            enabled: root.downloads !== null && !root.downloads.deleting
            text: qsTr("Delete Files")
            leftPadding: 36
            rightPadding: 16
            palette.buttonText: root.Theme.current.error
            icon.width: 0
            onClicked: root.deleteRequested()
            background: Rectangle {
                implicitHeight: 36
                radius: 18
                color: "transparent"
                border.color: Qt.rgba(root.Theme.current.error.r, root.Theme.current.error.g,
                                      root.Theme.current.error.b, 0.5)
            }
            MdiIcon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                visible: root.downloads !== null && !root.downloads.deleting
                codePoint: 0xF01B4
                size: 18
                color: root.Theme.current.error
            }
            BusyIndicator {
                objectName: "scene_container.download.delete_files_button.spinner"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                visible: root.downloads !== null && root.downloads.deleting
                running: visible
            }
        }

        Button {
            objectName: "scene_container.download.share_diagnostics_button"
            flat: true
            opacity: enabled ? 1 : 0.45
            enabled: root.downloads !== null && !root.downloads.deleting
            text: qsTr("Share download diagnostics")
            palette.buttonText: root.Theme.current.primary
            icon.width: 0
            leftPadding: 32
            onClicked: root.downloads.shareDiagnostics()
            MdiIcon {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                codePoint: 0xF0A2F
                size: 18
                color: root.Theme.current.primary
            }
        }
    }
}
