pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Legal

// The log of this run as the log hub holds it, newest at the bottom, in the dark scheme with
// white text whatever the App's theme. It follows new entries while it is scrolled to the end.
Item {
    id: root

    property AppRouterController router: null
    required property LogInfoModel model

    objectName: "log_info.page"

    AppTheme {
        id: dark
        dark: true
    }

    Rectangle {
        anchors.fill: parent
        color: dark.background
    }
    LegalPageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        Theme.current: dark
        router: root.router
        title: "Log Info"
        backKey: "log_info.back_button"
    }
    Label {
        objectName: "log_info.empty_text"
        anchors.centerIn: parent
        visible: root.model !== null && root.model.count === 0
        text: qsTr("No log entries yet")
        color: "white"
    }
    ListView {
        id: list
        objectName: "log_info.list"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        clip: true
        model: root.model
        spacing: 2
        property bool followsEnd: true
        onMovementEnded: list.followsEnd = list.atYEnd
        // Qt 6.4's linter takes Qt.callLater for a property that may not be a method.
        onCountChanged: if (list.followsEnd) Qt.callLater(list.positionViewAtEnd) // qmllint disable type
        Component.onCompleted: list.positionViewAtEnd()
        ScrollBar.vertical: ScrollBar {}

        delegate: Column {
            id: entry
            required property string time
            required property string level
            required property int severity
            required property string source
            required property string message
            width: ListView.view.width - 12
            spacing: 0
            Row {
                spacing: 8
                AppLabel {
                    text: entry.time
                    color: dark.logMuted
                    font.family: "monospace"
                    font.pixelSize: 12
                }
                AppLabel {
                    text: entry.level.toUpperCase()
                    color: entry.severity === LegalKinds.ErrorRecord ? dark.logError
                         : entry.severity === LegalKinds.WarningRecord ? dark.logWarning : dark.logMuted
                    font.family: "monospace"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                AppLabel {
                    text: entry.source
                    color: dark.logSource
                    font.family: "monospace"
                    font.pixelSize: 12
                }
            }
            AppLabel {
                width: entry.width
                text: entry.message
                color: "white"
                font.family: "monospace"
                font.pixelSize: 12
                wrapMode: Text.WrapAnywhere
            }
        }
    }
}
