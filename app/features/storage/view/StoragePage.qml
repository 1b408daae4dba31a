pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Storage

// The downloads kept on this device: the total and count, one tile per session with local data,
// the data no session accounts for, and the deletion of one session or of everything, each
// after a confirmation.
Item {
    id: root
    objectName: "storage.page"

    required property StorageCubit cubit
    required property AppRouterController router

    property string pendingSessionId

    Component.onCompleted: root.cubit.start()

    Rectangle {
        anchors.fill: parent
        color: root.Theme.current.background
    }

    Rectangle {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: root.Theme.current.surface
        z: 1
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 4
            ToolButton {
                objectName: "storage.back_button"
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                contentItem: MdiIcon {
                    codePoint: 0xF004D
                    size: 22
                    color: root.Theme.current.onSurface
                }
                onClicked: root.router.pop()
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: qsTr("Local storage")
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
                elide: Text.ElideRight
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: root.Theme.current.divider
        }
    }

    Item {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            objectName: "storage.loading"
            anchors.centerIn: parent
            visible: root.cubit.loading
            running: visible
            palette.dark: root.Theme.current.primary
            palette.text: root.Theme.current.primary
        }
        AppLabel {
            objectName: "storage.failure"
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 48)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: root.cubit.failed
            text: root.cubit.failureText.length > 0 ? root.cubit.failureText
                                                     : qsTr("Unknown error")
            color: root.Theme.current.error
        }

        ColumnLayout {
            objectName: "storage.loaded"
            visible: root.cubit.loaded
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.topMargin: 24
            anchors.bottomMargin: 24
            width: Math.min(720, parent.width - 32)
            spacing: 12

            // The header: the total and how many recordings it holds.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                spacing: 2
                AppLabel {
                    objectName: "storage.total"
                    text: root.cubit.totalText
                    font.pixelSize: 30
                    font.weight: Font.Bold
                    color: root.Theme.current.onSurface
                }
                AppLabel {
                    objectName: "storage.count"
                    text: root.cubit.count === 0 ? qsTr("No recordings stored locally")
                                                 : qsTr("%n recording(s)", "", root.cubit.count)
                    font.pixelSize: 14
                    color: root.Theme.current.onSurfaceVariant
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: root.Theme.current.divider
            }

            ListView {
                objectName: "storage.list"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: root.cubit.count > 0
                clip: true
                model: root.cubit.entries
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    id: cell
                    required property string rowId
                    required property string title
                    required property date date
                    required property string sizeText
                    required property int mediaCount
                    required property bool complete
                    required property int index
                    width: ListView.view.width
                    height: tile.implicitHeight + (cell.index > 0 ? 1 : 0)
                    Rectangle {
                        visible: cell.index > 0
                        width: parent.width
                        height: 1
                        color: root.Theme.current.divider
                        opacity: 0.6
                    }
                    LocalSessionTile {
                        id: tile
                        y: cell.index > 0 ? 1 : 0
                        width: parent.width
                        sessionId: cell.rowId
                        title: cell.title
                        sizeText: cell.sizeText
                        mediaCount: cell.mediaCount
                        complete: cell.complete
                        dateText: root.cubit.mediumDate(cell.date)
                        busy: root.cubit.mutating
                        onDeleteRequested: sessionId => {
                            root.pendingSessionId = sessionId;
                            sessionDialog.open();
                        }
                    }
                }
            }

            // No attributed recordings: what there is to do, or what the orphans take.
            ColumnLayout {
                objectName: "storage.empty"
                visible: root.cubit.count === 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 12
                Item {
                    Layout.fillHeight: true
                }
                MdiIcon {
                    Layout.alignment: Qt.AlignHCenter
                    codePoint: 0xF0B7D
                    size: 56
                    color: root.Theme.current.onSurfaceVariant
                    opacity: 0.6
                }
                AppLabel {
                    objectName: "storage.empty_text"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: root.cubit.orphanText.length > 0
                          ? qsTr("No attributed recordings — but %1 of orphaned data in the cache. Tap \"Delete all\" to reclaim space.").arg(root.cubit.orphanText)
                          : qsTr("No local recordings.\nMark a session for download or enable auto-download.")
                    font.pixelSize: 15
                    color: root.Theme.current.onSurfaceVariant
                }
                Item {
                    Layout.fillHeight: true
                }
            }

            Rectangle {
                objectName: "storage.orphan_banner"
                visible: root.cubit.count > 0 && root.cubit.orphanText.length > 0
                Layout.fillWidth: true
                implicitHeight: orphanRow.implicitHeight + 20
                radius: 10
                color: root.Theme.current.surfaceVariant
                border.color: root.Theme.current.cardBorder
                RowLayout {
                    id: orphanRow
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 10
                    MdiIcon {
                        codePoint: 0xF02FD
                        size: 20
                        color: root.Theme.current.onSurfaceVariant
                    }
                    AppLabel {
                        Layout.fillWidth: true
                        text: qsTr("%1 of orphaned data without session attribution. Cleared by \"Delete all\".").arg(root.cubit.orphanText)
                        font.pixelSize: 13
                        color: root.Theme.current.onSurfaceVariant
                        wrapMode: Text.WordWrap
                    }
                }
            }

            AppButton {
                objectName: "storage.delete_all_button"
                Layout.fillWidth: true
                variant: AppButton.Tonal
                text: qsTr("Delete all")
                enabled: !root.cubit.mutating && root.cubit.hasTotal
                busy: root.cubit.mutating
                onClicked: allDialog.open()
                contentItem: Item {
                    implicitHeight: 24
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        visible: !root.cubit.mutating
                        MdiIcon {
                            codePoint: 0xF00E2
                            size: 20
                            color: root.Theme.current.onSurface
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Delete all")
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: root.Theme.current.onSurface
                        }
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        visible: root.cubit.mutating
                        running: visible
                    }
                }
            }
        }
    }

    StorageConfirmDialog {
        id: sessionDialog
        objectName: "storage.delete_session_dialog"
        cancelKey: "storage.delete_session_dialog.cancel_button"
        confirmKey: "storage.delete_session_dialog.confirm_button"
        title: qsTr("Delete recording?")
        readonly property var entry: root.cubit.entry(root.pendingSessionId)
        body: qsTr("\"%1\" and %2 of local data will be deleted. If the recording is still on the recorder or in the cloud it can be re-downloaded later.").arg(entry.title || "").arg(entry.sizeText || "")
        onAnswered: confirmed => {
            if (confirmed)
                root.cubit.removeSession(root.pendingSessionId);
        }
    }
    StorageConfirmDialog {
        id: allDialog
        objectName: "storage.delete_all_dialog"
        cancelKey: "storage.delete_all_dialog.cancel_button"
        confirmKey: "storage.delete_all_dialog.confirm_button"
        title: qsTr("Delete all local recordings?")
        confirmText: qsTr("Delete permanently")
        body: qsTr("%n recording(s) totaling %1 will be deleted. Recordings still available elsewhere can be re-downloaded — recordings only on an unreachable recorder will no longer play.", "", root.cubit.count).arg(root.cubit.totalText)
        onAnswered: confirmed => {
            if (confirmed)
                root.cubit.removeAll();
        }
    }
}
