pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Entity

// The page of one team: an app bar, a toolbar with the search field and the filter button, a
// loading bar, and the grid of its sessions, collections and shared scenes in up to three
// groups. A tap on a session opens its workspace over this page. The page also asks the
// live-download question of its controller; the back gesture does not leave it.
Item {
    id: root

    required property EntityPageController controller
    /// Where a tap opens the workspace; without one the page only tells `opened`.
    property AppRouterController router: null

    /// The room the App's box button, laid over the bar, takes between the picker and the menu.
    property real boxButtonWidth: 44

    /// A workspace location was opened over this page.
    signal opened(string location)

    readonly property int columns: Math.max(1, Math.floor(grid.width / 180))
    readonly property real cellWidth: (grid.width - (root.columns - 1) * 8) / root.columns

    objectName: "EntityPage(" + root.controller.entityId + ")"

    function open(location) {
        if (location.length === 0)
            return;
        root.opened(location);
        if (root.router)
            root.router.push(location);
    }
    function openActions(sessionId) {
        const model = root.controller.actionsFor(sessionId);
        if (model) {
            actionsSheet.model = model;
            actionsSheet.open();
        }
    }
    function addSession() {
        root.controller.addSession();
    }
    function openTransfer(sessionId) {
        const model = root.controller.transferFor(sessionId);
        if (model) {
            transferSheet.model = model;
            transferSheet.open();
        }
    }

    Connections {
        target: root.controller
        function onPendingDecisionChanged() {
            if (root.controller.pendingDecisionSessionId.length > 0 && root.controller.pendingSessionName.length > 0) {
                liveDialog.sessionId = root.controller.pendingDecisionSessionId;
                liveDialog.sessionName = root.controller.pendingSessionName;
                liveDialog.open();
            }
        }
        function onOpenRequested(location) {
            root.open(location);
        }
        function onGoRequested(location) {
            if (root.router)
                root.router.go(location);
        }
        function onPushRequested(location) {
            if (root.router)
                root.router.push(location);
        }
        function onNewSessionDialogChanged() {
            if (root.controller.newSessionDialog)
                newSessionRepeater.model = 1;
        }
    }

    Rectangle {
        id: appBar
        objectName: "entity.app_bar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: root.Theme.current.surface
        z: 1
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            spacing: 8

            // The logo takes the hidden tap series that switches the diagnostic mode.
            Repeater {
                model: root.controller.debugUnlock ? 1 : 0
                DebugUnlockDetector {
                    objectName: "entity.app_bar.logo"
                    controller: root.controller.debugUnlock
                    Image {
                        source: "qrc:/assets/logo.svg"
                        cache: false
                        sourceSize.height: 25
                        height: 25
                        fillMode: Image.PreserveAspectFit
                    }
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Repeater {
                model: root.controller.syncIndicator ? 1 : 0
                HeaderSyncIndicator {
                    Layout.alignment: Qt.AlignVCenter
                    sync: root.controller.syncIndicator
                }
            }
            Repeater {
                model: root.controller.entitySelector ? 1 : 0
                EntitySelector {
                    objectName: "entity.app_bar.entity_selector"
                    Layout.alignment: Qt.AlignVCenter
                    Layout.maximumWidth: Math.max(0, appBar.width - 360)
                    model: root.controller.entitySelector
                }
            }
            // The App's box button is laid over this place, followed by a small gap.
            Item {
                objectName: "entity.app_bar.box_slot"
                implicitWidth: root.boxButtonWidth + 4
            }
            Repeater {
                model: root.controller.userMenu ? 1 : 0
                UserMenu {
                    objectName: "entity.app_bar.user_menu"
                    Layout.alignment: Qt.AlignVCenter
                    controller: root.controller.userMenu
                }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: root.Theme.current.divider
        }
    }

    VignetteBackground {
        objectName: "SceneContainers(" + root.controller.entityId + ")"
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Rectangle {
            id: toolbar
            anchors.left: parent.left
            anchors.right: parent.right
            height: 60
            color: root.Theme.current.surface
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 8
                AppTextField {
                    id: search
                    objectName: "entity.toolbar.search_field"
                    Layout.fillWidth: true
                    leftPadding: 40
                    rightPadding: clear.visible ? 40 : 12
                    placeholderText: qsTr("Search sessions")
                    onTextChanged: root.controller.setQuery(text)
                    MdiIcon {
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: 0xF0349 // magnify
                        size: 20
                        color: root.Theme.current.onSurfaceVariant
                    }
                    ToolButton {
                        id: clear
                        objectName: "entity.toolbar.search_clear_button"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: search.text.length > 0
                        width: 36
                        height: 36
                        onClicked: search.text = ""
                        contentItem: MdiIcon {
                            codePoint: 0xF0156 // close
                            size: 18
                            color: root.Theme.current.onSurfaceVariant
                        }
                        background: Item {}
                    }
                }
                ToolButton {
                    objectName: "entity.toolbar.filter_button"
                    implicitWidth: 44
                    implicitHeight: 44
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Filter")
                    onClicked: filterSheet.open()
                    background: Item {}
                    contentItem: Item {
                        MdiIcon {
                            anchors.centerIn: parent
                            codePoint: root.controller.activeFilterCount > 0 ? 0xF0232 : 0xF0233
                            size: 24
                            color: root.Theme.current.onSurface
                        }
                        Rectangle {
                            objectName: "entity.toolbar.filter_badge"
                            visible: root.controller.activeFilterCount > 0
                            anchors.right: parent.right
                            anchors.top: parent.top
                            width: 18
                            height: 18
                            radius: 9
                            color: root.Theme.current.error
                            AppLabel {
                                anchors.centerIn: parent
                                text: root.controller.activeFilterCount
                                color: "white"
                                font.pixelSize: 11
                                font.bold: true
                            }
                        }
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: root.Theme.current.divider
            }
        }
        // A thin moving bar while the team loads.
        Rectangle {
            id: loadingBar
            objectName: "entity.loading_bar"
            anchors.top: toolbar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: root.controller.isLoading ? 3 : 0
            visible: root.controller.isLoading
            clip: true
            color: root.Theme.current.surfaceVariant
            Rectangle {
                id: stripe
                width: parent.width * 0.3
                height: parent.height
                color: root.Theme.current.primary
                NumberAnimation on x {
                    running: loadingBar.visible
                    from: -stripe.width
                    to: loadingBar.width
                    duration: 1200
                    loops: Animation.Infinite
                }
            }
        }

        Flickable {
            id: grid
            objectName: "entity.grid"
            anchors.top: loadingBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            clip: true
            contentWidth: width
            contentHeight: groupsColumn.implicitHeight
            // Scrolls even when short, so pulling down always refreshes.
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (contentY < -60) root.controller.refresh()

            Column {
                id: groupsColumn
                width: grid.width
                spacing: 12
                Repeater {
                    model: root.controller.groupRows
                    delegate: Column {
                        id: group
                        required property int kind
                        required property string name
                        required property NamedRowsModel items
                        width: groupsColumn.width
                        spacing: 8
                        AppLabel {
                            objectName: "entity.grid.group_header." + group.name
                            visible: root.controller.groupRows.count > 1
                            text: group.kind === EntityKind.Sessions ? qsTr("Matches")
                                : group.kind === EntityKind.Collections ? qsTr("Collections")
                                : qsTr("Shared")
                            color: root.Theme.current.onSurface
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                        }
                        Flow {
                            width: group.width
                            spacing: 8
                            Repeater {
                                model: group.items
                                delegate: EntityGridCard {
                                    width: root.cellWidth
                                    height: root.cellWidth
                                    page: root
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // A team without sessions (or a filter that leaves none) says so instead of an empty page.
    Column {
        id: emptyState
        readonly property bool filtered: root.controller.activeFilterCount > 0 || search.text.length > 0
        objectName: "entity.empty_state"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 8
        visible: !root.controller.isLoading && root.controller.groupRows.count === 0
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: emptyState.filtered ? qsTr("No sessions match the filter")
                                      : qsTr("No sessions yet")
            color: root.Theme.current.onSurface
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: emptyState.filtered
                ? qsTr("Change or clear the filter to see more sessions.")
                : qsTr("Recorded sessions of this team appear here.")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 14
        }
    }

    SessionFilterSheet {
        id: filterSheet
        controller: root.controller
    }
    SessionActionsSheet {
        id: actionsSheet
        model: null
    }
    SessionTransferStatusSheet {
        id: transferSheet
        model: null
    }
    // One dialog per use; it goes when its model does.
    Repeater {
        id: newSessionRepeater
        model: 0
        delegate: Item {
            NewSessionDialog {
                id: dialog
                model: root.controller.newSessionDialog
                Component.onCompleted: dialog.open()
                // Qt 6.4's linter takes Qt.callLater for a property that may not be a method.
                onClosed: Qt.callLater(() => newSessionRepeater.model = 0) // qmllint disable type
            }
        }
    }
    LiveDownloadPromptDialog {
        id: liveDialog
        property string sessionId: ""
        onAnswered: download => root.controller.decideDownload(liveDialog.sessionId, download)
        onDismissed: root.controller.cancelDownloadDecision(liveDialog.sessionId)
    }
}
