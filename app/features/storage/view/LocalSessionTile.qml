pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One session with local data: complete or still downloading, its title, date, size and number
// of videos, and the delete button.
ItemDelegate {
    id: root

    required property string sessionId
    required property string title
    required property string sizeText
    required property int mediaCount
    required property bool complete
    required property string dateText
    /// While a deletion runs the button does nothing.
    property bool busy: false

    signal deleteRequested(string sessionId)

    leftPadding: 16
    rightPadding: 8
    topPadding: 10
    bottomPadding: 10
    hoverEnabled: true
    background: Rectangle {
        color: root.hovered ? Qt.rgba(root.Theme.current.onSurface.r, root.Theme.current.onSurface.g,
                                      root.Theme.current.onSurface.b, 0.04)
                            : "transparent"
    }
    contentItem: RowLayout {
        spacing: 16
        MdiIcon {
            codePoint: root.complete ? 0xF05E0 : 0xF01DA
            size: 28
            color: root.complete ? root.Theme.current.primary : root.Theme.current.tertiary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppLabel {
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 16
                color: root.Theme.current.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppLabel {
                Layout.fillWidth: true
                text: root.dateText + " · " + root.sizeText + " · "
                      + qsTr("%n video(s)", "", root.mediaCount)
                font.pixelSize: 13
                color: root.Theme.current.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
        ToolButton {
            objectName: "storage.session_tile.delete_button." + root.sessionId
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Delete")
            onClicked: if (!root.busy) root.deleteRequested(root.sessionId)
            contentItem: MdiIcon {
                codePoint: 0xF09E7
                size: 22
                color: root.Theme.current.error
            }
        }
    }
}
