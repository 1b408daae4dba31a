import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Entity

// The actions of one session from a long press on its card: share and delete by the user's
// rights, manage downloads always. Delete asks first and stays greyed out while the box records
// the session. The sheet closes with the model's outcome; dismissing it reports nothing.
EntityBottomSheet {
    id: root

    property SessionActionsModel model: null

    objectName: "entity.session_actions"

    onClosed: if (root.model) root.model.dismissed()

    Connections {
        target: root.model
        function onFinished() {
            root.close();
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        SessionActionTile {
            objectName: "entity.session_actions.share_tile"
            visible: root.model ? root.model.canShare : false
            codePoint: 0xF1514 // share-variant-outline
            title: qsTr("Share session")
            onClicked: root.model.share(root.parent, root.Theme.current.dark)
        }
        SessionActionTile {
            objectName: "entity.session_actions.manage_downloads_tile"
            codePoint: 0xF0B8F // download-outline
            title: qsTr("Manage downloads")
            onClicked: root.model.manageDownloads(root.parent, root.Theme.current.dark)
        }
        SessionActionTile {
            objectName: "entity.session_actions.delete_tile"
            visible: root.model ? root.model.canDelete : false
            enabled: root.model ? !root.model.recording && !root.model.deleting : false
            codePoint: 0xF09E7 // delete-outline
            title: qsTr("Delete")
            subtitle: root.model && root.model.recording ? qsTr("Stop the recording first") : ""
            tint: root.model && root.model.recording ? root.Theme.current.onSurface : root.Theme.current.error
            onClicked: deleteDialog.open()
        }
    }

    SessionDeleteDialog {
        id: deleteDialog
        sessionName: root.model ? root.model.sessionName : ""
        onAnswered: confirmed => {
            if (confirmed)
                root.model.deleteConfirmed();
        }
    }
}
