pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Rescue
import Zavro.Shared

// The failure window's page: what stopped the start, where the profile lives, and what the user
// can do about it.
Page {
    id: root
    required property StartupFailureCubit cubit
    objectName: "startup_failure.page"
    padding: 24

    // The window's title, for the host's window around the page.
    readonly property string windowTitle: qsTr("Zavro could not start")
    readonly property string titleText: {
        switch (root.cubit.cause) {
        case StartupFailureCubit.DatabaseUnreadable:
            return qsTr("The local database is damaged or unreadable")
        case StartupFailureCubit.DataFolderNotWritable:
            return qsTr("Zavro cannot write to its data folder")
        case StartupFailureCubit.DatabaseNewer:
            return qsTr("The local database comes from a newer version of Zavro")
        case StartupFailureCubit.ProfileInUse:
            return qsTr("Zavro already runs on this profile but does not answer")
        case StartupFailureCubit.ProfileLockInvalid:
            return qsTr("The profile's lock file is not a file")
        default:
            return qsTr("Zavro could not start")
        }
    }
    readonly property string explanationText: {
        switch (root.cubit.cause) {
        case StartupFailureCubit.DatabaseUnreadable:
            return qsTr("Zavro keeps your sessions, tags and settings in a database on this computer. That file cannot be read, so Zavro cannot start. You can move the damaged database aside and start with a fresh one: what is stored in the cloud is synced again, and the damaged file stays in the profile folder for support.")
        case StartupFailureCubit.DataFolderNotWritable:
            return qsTr("Zavro saves its data in the profile folder, but nothing can be written there. Check that the folder exists, that your user may write to it and that the disk is not read-only, then start Zavro again.")
        case StartupFailureCubit.DatabaseNewer:
            return qsTr("A newer version of Zavro has used this profile, and this version cannot read its database. Install the newer version to carry on; the database stays as it is.")
        case StartupFailureCubit.ProfileInUse:
            return qsTr("Another Zavro holds this profile and did not come forward when asked. Quit it, or end its process if it hangs, then start Zavro again. If no other Zavro runs, delete the file zavro.lock in the profile folder and start again.")
        case StartupFailureCubit.ProfileLockInvalid:
            return qsTr("Zavro marks the profile it runs on with the file zavro.lock in the profile folder. A link or a folder stands in its place, and Zavro does not follow it. Delete zavro.lock in the profile folder below, then start Zavro again.")
        default:
            return qsTr("An unexpected error stopped the start. Copy the details and send them to support; the log in the profile folder names the reason.")
        }
    }
    readonly property string messageText: {
        if (root.cubit.moved)
            return qsTr("The damaged database was moved to %1. Start Zavro again to begin with a fresh database.").arg(root.cubit.movedTo)
        if (root.cubit.moveFailed)
            return qsTr("The database could not be moved aside: %1").arg(root.cubit.moveFailure)
        if (root.cubit.copied)
            return qsTr("The details are on the clipboard.")
        return ""
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        AppLabel {
            objectName: "startup_failure.page.title"
            Layout.fillWidth: true
            text: root.titleText
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.WordWrap
        }
        AppLabel {
            objectName: "startup_failure.page.explanation"
            Layout.fillWidth: true
            text: root.explanationText
            wrapMode: Text.WordWrap
            lineHeight: 1.15
        }
        Frame {
            Layout.fillWidth: true
            visible: root.cubit.profileDirectory.length > 0
            ColumnLayout {
                anchors.fill: parent
                spacing: 4
                Label {
                    text: qsTr("Profile folder")
                    font.bold: true
                }
                TextEdit {
                    objectName: "startup_failure.page.profile_path"
                    Layout.fillWidth: true
                    text: root.cubit.profileDirectory
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: "monospace"
                    color: root.palette.text
                    selectionColor: root.palette.highlight
                    selectedTextColor: root.palette.highlightedText
                }
            }
        }
        AppLabel {
            objectName: "startup_failure.page.message"
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.messageText
            wrapMode: Text.WordWrap
            font.bold: root.cubit.moved || root.cubit.moveFailed
        }
        Item {
            Layout.fillHeight: true
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                objectName: "startup_failure.page.copy_details"
                text: qsTr("Copy details")
                onClicked: root.cubit.copyDetails()
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "startup_failure.page.move_aside"
                visible: root.cubit.cause === StartupFailureCubit.DatabaseUnreadable
                enabled: root.cubit.canMoveAside
                text: qsTr("Move the damaged database aside and start fresh")
                onClicked: root.cubit.moveDatabaseAside()
            }
            Button {
                objectName: "startup_failure.page.quit"
                text: qsTr("Quit")
                highlighted: root.cubit.moved
                onClicked: root.cubit.quit()
            }
        }
    }
}
