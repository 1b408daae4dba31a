pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.BoxConfig
import Zavro.Settings

// The box settings: the box's name and admin e-mail, its cloud upload, its software updates and
// its admin password.
Item {
    id: root

    /// Built by the box page for this panel, loading at once.
    required property BoxSettingsCubit cubit

    objectName: "box_config.box.page"

    // The fields take what the box holds once, when it has been read.
    function fill() {
        if (root.cubit === null || root.cubit.loading || filled.done)
            return;
        filled.done = true;
        nameField.text = root.cubit.name;
        emailField.text = root.cubit.email;
    }
    onCubitChanged: root.fill()
    Component.onCompleted: root.fill()
    Connections {
        // A cubit's type description names no base (it is a template), so qmllint learns
        // from the cast that it is a QObject.
        target: root.cubit as QtObject
        function onStateChanged() { root.fill() }
    }
    QtObject {
        id: filled
        property bool done: false
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: root.cubit === null || root.cubit.loading
        running: visible
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: root.cubit !== null && !root.cubit.loading
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 8

            Label {
                // In line with the field, past the icon in front of it.
                Layout.leftMargin: 30
                text: qsTr("Name")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                MdiIcon {
                    codePoint: 0xF0469
                    size: 22
                    color: root.Theme.current.onSurfaceVariant
                }
                AppTextField {
                    id: nameField
                    objectName: "box_config.box.name_field"
                    Layout.fillWidth: true
                    placeholderText: qsTr("e.g. Main Pitch")
                }
            }
            Label {
                Layout.leftMargin: 30
                text: qsTr("Admin email")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                MdiIcon {
                    codePoint: 0xF01EE
                    size: 22
                    color: root.Theme.current.onSurfaceVariant
                }
                AppTextField {
                    id: emailField
                    objectName: "box_config.box.email_field"
                    Layout.fillWidth: true
                    placeholderText: "admin@club.example"
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                }
            }
            Label {
                Layout.leftMargin: 30
                text: qsTr("Used for password resets.")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 11
            }
            AppButton {
                objectName: "box_config.box.save_button"
                Layout.fillWidth: true
                text: qsTr("Save")
                busy: root.cubit !== null && root.cubit.saving
                enabled: root.cubit !== null && !root.cubit.saving
                onClicked: root.cubit.save(nameField.text, emailField.text)
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 1
                color: root.Theme.current.divider
            }
            Label {
                text: qsTr("Cloud upload")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
            SettingsSwitchRow {
                objectName: "box_config.box.upload_row"
                leftPadding: 0
                rightPadding: 0
                title: qsTr("Upload recordings to the cloud")
                subtitle: qsTr("When enabled, new recordings are uploaded to the cloud. Existing recordings are not affected.")
                switchKey: "box_config.box.upload_toggle"
                value: root.cubit === null || root.cubit.uploadChecked
                enabled: root.cubit !== null && root.cubit.uploadSwitchEnabled
                onChangedTo: value => root.cubit.switchUpload(value)
            }
            Repeater {
                model: root.cubit !== null && root.cubit.autoUpdate !== null ? 1 : 0
                BoxAutoUpdateSection {
                    Layout.fillWidth: true
                    cubit: root.cubit.autoUpdate
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 1
                color: root.Theme.current.divider
            }
            Label {
                text: qsTr("Password")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
            AppButton {
                objectName: "box_config.box.change_password_button"
                Layout.fillWidth: true
                variant: AppButton.Outlined
                text: qsTr("Change password")
                onClicked: {
                    root.cubit.openPasswordDialog();
                    passwordDialog.open();
                }
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("All active admin tokens will be revoked — you need to log in again.")
                wrapMode: Text.WordWrap
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 11
            }
        }
    }

    BoxPasswordDialog {
        id: passwordDialog
        cubit: root.cubit
    }
}
