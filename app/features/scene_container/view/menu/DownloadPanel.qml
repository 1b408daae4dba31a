pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Workspace

// The workspace's download panel for one session: the download switch, the warnings about
// blocked mobile data and unreachable sources, the overall progress, and the buttons that delete
// the downloaded files (after asking) and share the download diagnostics. Loading shows a
// spinner, a failure only its text.
MenuScaffold {
    id: root

    /// Null while the container cannot download: the panel stays empty.
    required property SessionDownloadDialogModel model
    required property SceneContainerPageController page

    readonly property bool loaded: root.model !== null && root.model.phase === SessionDownloadDialogModel.Loaded

    objectName: "scene_container.menu.download"
    title: qsTr("Downloads")

    BusyIndicator {
        objectName: "scene_container.download.loading"
        anchors.centerIn: parent
        visible: root.model !== null && root.model.phase === SessionDownloadDialogModel.Loading
        running: visible
    }
    AppLabel {
        objectName: "scene_container.download.failure"
        anchors.fill: parent
        anchors.margins: 16
        visible: root.model !== null && root.model.phase === SessionDownloadDialogModel.Failed
        text: root.model ? root.model.failureText : ""
        color: root.model && root.model.failureMuted ? root.Theme.current.onSurfaceVariant
                                                     : root.Theme.current.error
        wrapMode: Text.WordWrap
    }

    // Built only while loaded, so that nothing binds to a missing model. The going content keeps
    // the model it was built with while the panel's own turns null; once the container deletes
    // that model, the content reads none until it is deleted itself, and checks for it.
    Repeater {
        model: root.loaded ? [root.model] : []
        delegate: DownloadPanelContent {
            id: content
            required property SessionDownloadDialogModel modelData
            anchors.fill: parent
            downloads: content.modelData
            page: root.page
            onDeleteRequested: confirmDelete.open()
        }
    }

    ThemedDialog {
        id: confirmDelete
        objectName: "scene_container.download.delete_confirm"
        title: qsTr("Delete Downloads?")
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        contentItem: Label {
            text: qsTr("This will delete all downloaded files for this session.")
            color: root.Theme.current.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        rejectText: qsTr("Cancel")
        rejectKey: "scene_container.download.delete_cancel_button"
        acceptText: qsTr("Delete")
        acceptKey: "scene_container.download.delete_confirm_button"
        danger: true
        onAccepted: root.model.deleteFiles()
    }
}
