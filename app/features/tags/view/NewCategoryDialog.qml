pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Workspace

// A new category: its name, one of the ten colours, and on a team page (for whom may create the
// team's) whether the team sees it or only the user. A blank name keeps the dialog open.
ThemedDialog {
    id: root

    required property TagManagementCubit cubit
    property string color: "#0ea5e9"
    /// A `TagsKinds.CategoryScope`.
    property int scope: TagsKinds.TeamScope
    readonly property bool choosesScope: !root.cubit.isPrivatePage && root.cubit.mayCreateTeamCategory

    title: qsTr("New category")
    onAboutToShow: {
        nameField.text = ""
        root.color = "#0ea5e9"
        root.scope = root.choosesScope ? TagsKinds.TeamScope : TagsKinds.PrivateScope
        nameField.forceActiveFocus()
    }

    ColumnLayout {
        width: parent.width
        spacing: 12
        AppTextField {
            id: nameField
            objectName: "tags.new_category.name_field"
            Layout.fillWidth: true
            maximumLength: 40
            placeholderText: qsTr("e.g. Offense, Defense…")
            Accessible.name: qsTr("Name")
        }
        Label {
            text: qsTr("Color")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }
        Flow {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: root.cubit.palette
                delegate: AbstractButton {
                    id: swatch
                    required property string modelData
                    objectName: "tags.new_category.color_swatch." + swatch.modelData
                    width: 36
                    height: 36
                    onClicked: root.color = swatch.modelData
                    background: Rectangle {
                        radius: 18
                        color: swatch.modelData
                        border.width: swatch.modelData === root.color ? 3 : 0
                        border.color: "white"
                        Behavior on border.width { NumberAnimation { duration: 150 } }
                    }
                    contentItem: WorkspaceGlyph {
                        visible: swatch.modelData === root.color
                        kind: "check"
                        color: "white"
                    }
                }
            }
        }
        Label {
            visible: root.choosesScope
            text: qsTr("Visibility")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }
        Row {
            objectName: "tags.new_category.scope_selector"
            visible: root.choosesScope
            spacing: 0
            Repeater {
                model: [{ "scope": TagsKinds.TeamScope, "key": "entity", "label": qsTr("Team"), "glyph": "groups" },
                        { "scope": TagsKinds.PrivateScope, "key": "private", "label": qsTr("Private"), "glyph": "lock" }]
                delegate: AbstractButton {
                    id: segment
                    required property var modelData
                    objectName: "tags.new_category.scope." + segment.modelData.key
                    width: 150
                    height: 36
                    onClicked: root.scope = segment.modelData.scope
                    background: Rectangle {
                        color: root.scope === segment.modelData.scope ? root.Theme.current.selectedCardBackground : "transparent"
                        border.color: root.Theme.current.outline
                        radius: 6
                    }
                    contentItem: Row {
                        spacing: 6
                        leftPadding: 12
                        WorkspaceGlyph {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            kind: segment.modelData.glyph
                            color: root.Theme.current.onSurface
                        }
                        AppLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.modelData.label
                            color: root.Theme.current.onSurface
                        }
                    }
                }
            }
        }
        AppLabel {
            visible: root.choosesScope
            text: root.scope === TagsKinds.TeamScope ? qsTr("Visible to everyone in the team")
                                                     : qsTr("Only for you, usable in every team")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }
    }

    rejectText: qsTr("Cancel")
    rejectKey: "tags.new_category.cancel_button"
    acceptText: qsTr("Create")
    acceptKey: "tags.new_category.create_button"
    acceptCloses: false
    onConfirmRequested: if (root.cubit.createCategory(nameField.text, root.color, root.scope)) root.close()
}
