pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One remote control of the box: set up, it shows its model and the scopes it has bindings for
// and opens its detail; not yet set up, its state and the "Set up" button, and for a remote
// plugged into another port the button that takes over its old entry's bindings.
Rectangle {
    id: root

    /// The fields of a row of `BoxInputPageModel.devices`; `rowId` is the device key.
    required property string rowId
    required property string name
    required property string customName
    required property int defaultIndex
    required property bool online
    required property bool setUp
    required property string modelName
    /// The names of the scopes it has bindings for, sorted.
    required property var boundScopes
    required property string adoptKey
    required property string adoptCustomName
    required property int adoptIndex

    signal opened()
    signal setUpRequested(string displayName)
    signal adoptRequested()
    signal forgetRequested(string displayName)

    readonly property string displayName: root.customName !== ""
                                          ? root.customName
                                          : qsTr("Remote control %1").arg(root.defaultIndex)
    readonly property string adoptName: root.adoptKey === "" ? ""
                                        : (root.adoptCustomName !== ""
                                           ? root.adoptCustomName
                                           : qsTr("Remote control %1").arg(root.adoptIndex))

    objectName: "box_input.device." + root.rowId
    implicitHeight: layout.implicitHeight + 20
    radius: 12
    color: root.Theme.current.surface
    border.color: root.Theme.current.cardBorder

    MouseArea {
        anchors.fill: parent
        enabled: root.setUp
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.opened()
    }

    ColumnLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        anchors.leftMargin: 14
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            MdiIcon {
                codePoint: 0xF0454
                size: 26
                color: root.online ? root.Theme.current.primary : root.Theme.current.onSurfaceVariant
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppLabel {
                    Layout.fillWidth: true
                    text: root.displayName
                    elide: Text.ElideRight
                    color: root.Theme.current.onSurface
                    font.pixelSize: 15
                    font.weight: Font.Medium
                }
                AppLabel {
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    color: root.Theme.current.onSurfaceVariant
                    font.pixelSize: 12
                    text: root.setUp
                          ? root.modelName + (root.online ? "" : " · " + qsTr("unreachable"))
                          : root.name + " · " + (root.online ? qsTr("connected") : qsTr("unreachable"))
                }
                AppLabel {
                    Layout.fillWidth: true
                    visible: root.setUp
                    elide: Text.ElideRight
                    color: root.Theme.current.onSurfaceVariant
                    font.pixelSize: 12
                    text: root.boundScopes.length > 0
                          ? qsTr("Bindings: ") + root.boundScopes.join(", ")
                          : qsTr("No bindings")
                }
            }
            Rectangle {
                visible: !root.setUp && root.online
                implicitWidth: chipLabel.implicitWidth + 16
                implicitHeight: 24
                radius: 12
                color: Qt.rgba(root.Theme.current.warning.r, root.Theme.current.warning.g, root.Theme.current.warning.b, 0.16)
                Label {
                    id: chipLabel
                    anchors.centerIn: parent
                    text: qsTr("Not set up")
                    font.pixelSize: 11
                    color: root.Theme.current.onSurface
                }
            }
            MenuIconButton {
                objectName: "box_input.forget." + root.rowId
                visible: !root.online
                icon: 0xF01B4
                tooltip: qsTr("Remove")
                onActivated: root.forgetRequested(root.displayName)
            }
            MdiIcon {
                visible: root.setUp
                codePoint: 0xF0142
                size: 20
                color: root.Theme.current.onSurfaceVariant
            }
        }
        Label {
            Layout.fillWidth: true
            visible: !root.setUp && root.adoptKey !== ""
            wrapMode: Text.WordWrap
            font.pixelSize: 12
            color: root.Theme.current.onSurfaceVariant
            text: qsTr("Same remote on a different USB port? The box sees it as a new device there.")
        }
        AppButton {
            objectName: "box_input.adopt." + root.rowId
            Layout.fillWidth: true
            visible: !root.setUp && root.adoptKey !== ""
            variant: AppButton.Outlined
            text: qsTr("Take over bindings from \"%1\"").arg(root.adoptName)
            onClicked: root.adoptRequested()
        }
        AppButton {
            objectName: "box_input.setup." + root.rowId
            Layout.alignment: Qt.AlignRight
            visible: !root.setUp
            variant: AppButton.Tonal
            text: qsTr("Set up")
            onClicked: root.setUpRequested(root.displayName)
        }
    }
}
