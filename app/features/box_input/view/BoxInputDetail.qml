pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.BoxInput

// The detail of one remote: its name and model, the scope whose bindings show, and the matrix
// of its buttons against the four gestures; a cell opens the action picker.
Flickable {
    id: root

    required property BoxInputPageModel model

    signal renameRequested(string displayName)
    signal changeModelRequested(string displayName)
    signal scopeRequested()
    signal cellTapped(string buttonKey, string gesture)

    readonly property string displayName: root.model.detail.customName
                                          ? root.model.detail.customName
                                          : qsTr("Remote control %1").arg(root.model.detail.defaultIndex)
    readonly property var gestureLabels: ({
        "single": qsTr("Single"),
        "double": qsTr("Double"),
        "triple": qsTr("Triple"),
        "hold": qsTr("Hold")
    })

    objectName: "box_input.detail"
    contentHeight: column.implicitHeight + 24
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            MenuIconButton {
                objectName: "box_input.detail.back"
                icon: 0xF004D
                onActivated: root.model.back()
            }
            AppLabel {
                Layout.fillWidth: true
                text: root.displayName
                elide: Text.ElideRight
                color: root.Theme.current.onSurface
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            MenuIconButton {
                objectName: "box_input.detail.rename"
                icon: 0xF03EB
                tooltip: qsTr("Rename")
                onActivated: root.renameRequested(root.displayName)
            }
            Rectangle {
                implicitWidth: Math.min(modelLabel.implicitWidth + 16, 140)
                implicitHeight: 24
                radius: 12
                color: root.Theme.current.surfaceVariant
                AppLabel {
                    id: modelLabel
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: root.model.detail.modelName || ""
                    font.pixelSize: 11
                    color: root.Theme.current.onSurface
                }
            }
        }

        Rectangle {
            objectName: "box_input.scope.selector"
            Layout.fillWidth: true
            implicitHeight: 44
            radius: 10
            color: root.Theme.current.surface
            border.color: root.Theme.current.cardBorder
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                AppLabel {
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    color: root.Theme.current.onSurface
                    text: qsTr("Bindings for") + " " + (root.model.scope === "" ? "—" : root.model.scopeName)
                }
                MdiIcon {
                    codePoint: 0xF035D
                    size: 20
                    color: root.model.scopesEmpty ? root.Theme.current.mutedIcon : root.Theme.current.onSurfaceVariant
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: !root.model.scopesEmpty
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.scopeRequested()
            }
        }

        Label {
            Layout.fillWidth: true
            visible: root.model.scope === ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurfaceVariant
            text: qsTr("The box does not know any teams yet — pair it with an organization first.")
        }

        GridLayout {
            id: grid
            Layout.fillWidth: true
            visible: root.model.scope !== ""
            columns: 5
            columnSpacing: 6
            rowSpacing: 6

            Item { Layout.preferredHeight: 16 }
            Repeater {
                model: ["single", "double", "triple", "hold"]
                delegate: AppLabel {
                    required property string modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    color: root.Theme.current.onSurfaceVariant
                    text: root.gestureLabels[modelData]
                }
            }
            Repeater {
                model: root.model.matrixButtons
                delegate: AppLabel {
                    id: buttonLabel
                    required property string label
                    required property int index
                    Layout.row: buttonLabel.index + 1
                    Layout.column: 0
                    Layout.maximumWidth: 110
                    elide: Text.ElideRight
                    color: root.Theme.current.onSurface
                    font.pixelSize: 13
                    text: buttonLabel.label
                }
            }
            Repeater {
                model: root.model.matrixCells
                delegate: Rectangle {
                    id: cell
                    required property string buttonKey
                    required property string gesture
                    required property string text
                    required property bool bound
                    required property bool disabled
                    required property int line
                    required property int column
                    Layout.row: cell.line + 1
                    Layout.column: cell.column + 1
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 44
                    objectName: "box_input.binding." + cell.buttonKey + "." + cell.gesture
                    radius: 8
                    color: cell.disabled ? Qt.rgba(root.Theme.current.surfaceVariant.r, root.Theme.current.surfaceVariant.g,
                                                   root.Theme.current.surfaceVariant.b, 0.4)
                           : cell.bound ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                                  root.Theme.current.primary.b, 0.16)
                           : root.Theme.current.surfaceVariant
                    MdiIcon {
                        anchors.centerIn: parent
                        visible: cell.disabled
                        codePoint: 0xF00AD
                        size: 16
                        color: root.Theme.current.mutedIcon
                    }
                    AppLabel {
                        anchors.fill: parent
                        anchors.margins: 4
                        visible: !cell.disabled
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 11
                        color: cell.bound ? root.Theme.current.onSurface : root.Theme.current.onSurfaceVariant
                        text: cell.text
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !cell.disabled
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: root.cellTapped(cell.buttonKey, cell.gesture)
                    }
                }
            }
        }

        Label {
            Layout.fillWidth: true
            visible: root.model.scope.startsWith("org:")
            wrapMode: Text.WordWrap
            font.pixelSize: 12
            color: root.Theme.current.onSurfaceVariant
            text: qsTr("The organization bindings act as the default for every team without its own.")
        }

        AppButton {
            objectName: "box_input.detail.change_model"
            Layout.alignment: Qt.AlignLeft
            variant: AppButton.Outlined
            text: qsTr("Change model")
            onClicked: root.changeModelRequested(root.displayName)
        }
    }
}
