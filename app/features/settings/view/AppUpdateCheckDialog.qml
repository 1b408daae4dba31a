pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Settings

// The update check on demand: checking, an available release with its notes, a failed check
// with its retry, or up to date. A tap outside does not close it.
ThemedDialog {
    id: root
    objectName: "settings.about.update_check_dialog"

    required property AppUpdateCubit cubit
    required property string appVersion

    signal installRequested

    readonly property int view: root.cubit.checkView

    closePolicy: Popup.CloseOnEscape
    title: root.view === SettingsKinds.Checking ? qsTr("Check for updates")
         : root.view === SettingsKinds.UpdateAvailable ? qsTr("Update available")
         : root.view === SettingsKinds.CheckFailed ? qsTr("Check failed") : qsTr("You're up to date")

    contentItem: ColumnLayout {
        spacing: 12
        MdiIcon {
            Layout.alignment: Qt.AlignHCenter
            visible: root.view !== SettingsKinds.Checking
            codePoint: root.view === SettingsKinds.UpdateAvailable ? 0xF06B0
                     : root.view === SettingsKinds.CheckFailed ? 0xF0164 : 0xF05E0
            size: 36
            color: root.view === SettingsKinds.CheckFailed ? root.Theme.current.error : root.Theme.current.primary
        }
        RowLayout {
            visible: root.view === SettingsKinds.Checking
            spacing: 10
            BusyIndicator {
                implicitWidth: 24
                implicitHeight: 24
                running: parent.visible
                palette.dark: root.Theme.current.primary
                palette.text: root.Theme.current.primary
            }
            Label {
                text: qsTr("Checking for updates …")
                color: root.Theme.current.onSurface
            }
        }
        Flickable {
            visible: root.view !== SettingsKinds.Checking
            Layout.fillWidth: true
            Layout.maximumWidth: 380
            Layout.preferredHeight: Math.min(column.implicitHeight, 320)
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ColumnLayout {
                id: column
                width: parent.width
                spacing: 10
                AppLabel {
                    objectName: "settings.about.update_check_dialog.body"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: root.Theme.current.onSurface
                    text: root.view === SettingsKinds.UpdateAvailable
                          ? qsTr("Version %1 is ready to install.").arg(root.cubit.releaseVersion)
                          : root.view === SettingsKinds.CheckFailed
                            ? qsTr("We couldn't reach the update server. Check your internet connection and try again.")
                            : qsTr("You're running Zavro %1 — the latest version.").arg(root.appVersion)
                }
                Label {
                    Layout.fillWidth: true
                    visible: root.view === SettingsKinds.UpdateAvailable && root.cubit.notes.length > 0
                    text: root.cubit.notes
                    textFormat: Text.MarkdownText
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13
                    color: root.Theme.current.onSurfaceVariant
                }
                RowLayout {
                    visible: root.view === SettingsKinds.UpdateAvailable
                    Layout.fillWidth: true
                    spacing: 8
                    MdiIcon {
                        Layout.alignment: Qt.AlignTop
                        codePoint: 0xF02FD
                        size: 16
                        color: root.Theme.current.onSurfaceVariant
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Zavro downloads the update itself, verifies its signature and restarts afterwards.")
                        wrapMode: Text.WordWrap
                        font.pixelSize: 12
                        color: root.Theme.current.onSurfaceVariant
                    }
                }
            }
        }
    }
    footer: Item {
        implicitHeight: root.view === SettingsKinds.Checking ? 24 : 72
        RowLayout {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            AppButton {
                objectName: "settings.about.update_check_dialog.later"
                visible: root.view === SettingsKinds.UpdateAvailable
                variant: AppButton.Outlined
                text: qsTr("Later")
                onClicked: root.close()
            }
            AppButton {
                objectName: "settings.about.update_check_dialog.install"
                visible: root.view === SettingsKinds.UpdateAvailable
                text: qsTr("Update now")
                onClicked: {
                    root.installRequested();
                    root.close();
                }
            }
            AppButton {
                objectName: "settings.about.update_check_dialog.close"
                visible: root.view === SettingsKinds.CheckFailed || root.view === SettingsKinds.UpToDate
                variant: root.view === SettingsKinds.CheckFailed ? AppButton.Outlined : AppButton.Filled
                text: qsTr("Close")
                onClicked: root.close()
            }
            AppButton {
                objectName: "settings.about.update_check_dialog.retry"
                visible: root.view === SettingsKinds.CheckFailed
                text: qsTr("Try again")
                onClicked: root.cubit.checkNow(true)
            }
        }
    }
}
