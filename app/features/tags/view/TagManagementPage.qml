pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Workspace

// The tag vocabulary of a team (its categories, then the user's private ones) or the user's
// private one: one card per category with its tags, the tags without a category at the end.
// What the user may not change shows without its controls.
Rectangle {
    id: root

    required property TagManagementCubit cubit
    /// Leads back to the page the tags were opened from; none in a test of the page alone.
    property AppRouterController router: null

    objectName: "tags.management.page"
    color: root.Theme.current.background

    function tint(hex, alpha) {
        const c = Qt.color(hex)
        return Qt.rgba(c.r, c.g, c.b, alpha)
    }

    ToolButton {
        id: back
        objectName: "tags.management.back_button"
        x: 8
        anchors.verticalCenter: title.verticalCenter
        width: 40
        height: 40
        visible: root.router !== null && root.router.canGoBack
        Accessible.name: qsTr("Back")
        contentItem: MdiIcon {
            codePoint: 0xF004D // arrow-left
            size: 22
            color: root.Theme.current.onSurface
        }
        onClicked: root.router.pop()
    }

    Label {
        id: title
        objectName: "tags.management.title"
        x: back.visible ? back.x + back.width + 8 : 24
        y: 16
        text: qsTr("Tags")
        font.pixelSize: 22
        font.bold: true
        color: root.Theme.current.onSurface
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: root.cubit.status === TagManagementCubit.Loading
        running: visible
    }
    AppLabel {
        objectName: "tags.management.failure"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: root.cubit.status === TagManagementCubit.Failed
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: root.cubit.errorText
        color: root.Theme.current.error
    }

    // Nothing to show yet: a tag in a tinted disc and how to begin.
    Column {
        objectName: "tags.management.empty"
        anchors.centerIn: parent
        spacing: 12
        visible: root.cubit.status === TagManagementCubit.Loaded && root.cubit.empty
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            radius: 36
            color: root.tint(root.Theme.current.primary, 0.12)
            WorkspaceGlyph {
                anchors.centerIn: parent
                width: 32
                height: 32
                kind: "tag"
                color: root.Theme.current.primary
            }
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("No tags yet")
            font.pixelSize: 18
            font.bold: true
            color: root.Theme.current.onSurface
        }
        AppLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Create a category to") + "\n" + qsTr("structure your tags.")
            color: root.Theme.current.onSurfaceVariant
        }
    }

    Flickable {
        id: board
        objectName: "tags.management.board"
        anchors.top: title.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 560)
        visible: root.cubit.status === TagManagementCubit.Loaded && !root.cubit.empty
        clip: true
        // Clear of the floating button.
        contentHeight: boardColumn.implicitHeight + 88
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: boardColumn
            width: board.width
            spacing: 12

            Repeater {
                model: root.cubit.categories
                delegate: CategoryCard {}
            }

            Rectangle {
                id: uncategorized
                objectName: "tags.management.uncategorized"
                width: parent.width
                height: uncategorizedColumn.implicitHeight + 24
                visible: root.cubit.uncategorized.count > 0
                radius: 12
                color: root.Theme.current.surface
                border.color: root.Theme.current.cardBorder
                Column {
                    id: uncategorizedColumn
                    x: 16
                    y: 12
                    width: parent.width - 32
                    spacing: 10
                    Row {
                        spacing: 8
                        WorkspaceGlyph {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            kind: "inbox"
                            color: root.Theme.current.onSurfaceVariant
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Uncategorized")
                            font.pixelSize: 15
                            font.bold: true
                            color: root.Theme.current.onSurface
                        }
                        CountBadge {
                            anchors.verticalCenter: parent.verticalCenter
                            count: root.cubit.uncategorized.count
                            tone: root.Theme.current.outline
                        }
                    }
                    Flow {
                        width: parent.width
                        spacing: 6
                        Repeater {
                            model: root.cubit.uncategorized
                            delegate: TagChip {
                                required property string rowId
                                tagId: rowId
                                tone: root.Theme.current.outline
                            }
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        id: newCategoryButton
        objectName: "tags.management.new_category_fab"
        // A page the user can only read offers nothing to create.
        visible: root.cubit.mayCreateCategory
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        width: fabRow.implicitWidth + 40
        height: 52
        radius: 16
        onClicked: newCategory.open()
        background: Rectangle {
            radius: 16
            color: newCategoryButton.pressed ? Qt.darker(root.Theme.current.primary, 1.15) : root.Theme.current.primary
        }
        contentItem: Row {
            id: fabRow
            spacing: 8
            leftPadding: 4
            WorkspaceGlyph {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                kind: "plus"
                color: "white"
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("New category")
                color: "white"
                font.bold: true
            }
        }
    }

    component CountBadge: Rectangle {
        property int count
        property color tone
        width: Math.max(22, countLabel.implicitWidth + 12)
        height: 20
        radius: 10
        color: root.tint(tone, 0.18)
        AppLabel {
            id: countLabel
            anchors.centerIn: parent
            text: parent.count
            font.pixelSize: 11
            font.bold: true
            color: root.Theme.current.onSurface
        }
    }

    component TagChip: AbstractButton {
        id: chip
        required property string tagId
        required property string label
        property color tone
        objectName: "tags.management.tag.chip." + chip.tagId
        leftPadding: 12
        rightPadding: 12
        topPadding: 6
        bottomPadding: 6
        opacity: 0
        scale: 0.92
        Component.onCompleted: { opacity = 1; scale = 1 }
        Behavior on opacity { NumberAnimation { duration: 180 } }
        Behavior on scale { NumberAnimation { duration: 180 } }
        onClicked: editSheet.openFor(chip.tagId)
        background: Rectangle {
            radius: 14
            color: root.tint(chip.tone, chip.hovered ? 0.26 : 0.16)
            border.color: root.tint(chip.tone, 0.45)
        }
        contentItem: AppLabel {
            text: chip.label
            color: root.Theme.current.onSurface
            font.pixelSize: 13
        }
    }

    component CategoryCard: Rectangle {
        id: card
        required property string rowId
        required property string label
        required property string categoryColor
        required property bool isPrivate
        required property bool editable
        required property int count
        required property var tags
        required property int index
        property bool editingName: false
        property bool adding: false

        width: board.width
        height: cardColumn.implicitHeight + 24
        radius: 12
        color: Qt.tint(root.Theme.current.surface, root.tint(card.categoryColor, 0.08))
        border.color: root.tint(card.categoryColor, 0.25)
        opacity: 0
        Component.onCompleted: appear.start()
        SequentialAnimation {
            id: appear
            PauseAnimation { duration: card.index * 60 }
            NumberAnimation { target: card; property: "opacity"; to: 1; duration: 250 }
        }

        function saveName() {
            if (!card.editingName)
                return
            card.editingName = false
            root.cubit.renameCategory(card.rowId, nameEditor.text)
        }
        function submitTag() {
            const text = tagInput.text.trim()
            if (text.length === 0) {
                card.adding = false
                return
            }
            tagInput.text = ""
            root.cubit.addTag(card.rowId, text)
            tagInput.forceActiveFocus()
        }

        Rectangle {
            width: 4
            height: parent.height - 2
            y: 1
            radius: 2
            color: card.categoryColor
        }

        Column {
            id: cardColumn
            x: 20
            y: 12
            width: parent.width - 36
            spacing: 10

            RowLayout {
                width: parent.width
                spacing: 8
                AbstractButton {
                    objectName: "tags.management.category.title." + card.rowId
                    Layout.fillWidth: true
                    visible: !card.editingName
                    enabled: card.editable
                    onClicked: {
                        nameEditor.text = card.label
                        card.editingName = true
                        nameEditor.forceActiveFocus()
                        nameEditor.selectAll()
                    }
                    contentItem: Row {
                        spacing: 8
                        AppLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, cardColumn.width - 180)
                            text: card.label
                            elide: Text.ElideRight
                            font.pixelSize: 15
                            font.bold: true
                            color: root.Theme.current.onSurface
                        }
                        CountBadge {
                            anchors.verticalCenter: parent.verticalCenter
                            count: card.count
                            tone: card.categoryColor
                        }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: card.isPrivate
                            width: privateRow.implicitWidth + 12
                            height: 20
                            radius: 10
                            color: root.Theme.current.surfaceVariant
                            Row {
                                id: privateRow
                                anchors.centerIn: parent
                                spacing: 4
                                WorkspaceGlyph {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 12
                                    height: 12
                                    kind: "lock"
                                    color: root.Theme.current.onSurfaceVariant
                                }
                                Label {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: qsTr("Private")
                                    font.pixelSize: 11
                                    color: root.Theme.current.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
                TextField {
                    id: nameEditor
                    objectName: "tags.management.category.name_editor." + card.rowId
                    Layout.fillWidth: true
                    visible: card.editingName
                    maximumLength: 40
                    onAccepted: card.saveName()
                    color: root.Theme.current.onSurface
                    placeholderTextColor: root.Theme.current.onSurfaceVariant
                    background: Rectangle {
                        radius: 6
                        color: root.Theme.current.surface
                        border.color: root.Theme.current.primary
                    }
                    onActiveFocusChanged: if (!activeFocus) card.saveName()
                }
                ToolButton {
                    objectName: "tags.management.category.color_button." + card.rowId
                    visible: card.editable
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Change color")
                    onClicked: colorPicker.openFor(card.rowId, card.categoryColor)
                    contentItem: Item {
                        implicitWidth: 18
                        implicitHeight: 18
                        Rectangle {
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            radius: 9
                            color: card.categoryColor
                        }
                    }
                }
                ToolButton {
                    id: more
                    objectName: "tags.management.category.more_menu." + card.rowId
                    visible: card.editable
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Options")
                    onClicked: options.open()
                    contentItem: WorkspaceGlyph {
                        implicitWidth: 20
                        implicitHeight: 20
                        kind: "more"
                        color: root.Theme.current.onSurfaceVariant
                    }
                    Menu {
                        id: options
                        y: more.height
                        palette.window: root.Theme.current.surface
                        palette.windowText: root.Theme.current.onSurface
                        palette.base: root.Theme.current.surface
                        palette.text: root.Theme.current.onSurface
                        palette.light: root.Theme.current.surfaceVariant
                        palette.midlight: root.Theme.current.surfaceVariant
                        MenuItem {
                            text: qsTr("Rename")
                            onTriggered: {
                                nameEditor.text = card.label
                                card.editingName = true
                                nameEditor.forceActiveFocus()
                                nameEditor.selectAll()
                            }
                        }
                        MenuItem {
                            text: qsTr("Change color")
                            onTriggered: colorPicker.openFor(card.rowId, card.categoryColor)
                        }
                        MenuSeparator {}
                        MenuItem {
                            objectName: "tags.management.category.menu_delete." + card.rowId
                            text: qsTr("Delete")
                            palette.windowText: root.Theme.current.error
                            onTriggered: deleteCategory.openFor(card.rowId, card.label)
                        }
                    }
                }
            }

            Flow {
                width: parent.width
                spacing: 6
                Repeater {
                    model: card.tags
                    delegate: TagChip {
                        required property var modelData
                        tagId: modelData.id
                        label: modelData.label
                        tone: card.categoryColor
                    }
                }
                AbstractButton {
                    objectName: "tags.management.category.add_tag_chip." + card.rowId
                    visible: card.editable && !card.adding
                    leftPadding: 10
                    rightPadding: 12
                    topPadding: 6
                    bottomPadding: 6
                    onClicked: {
                        card.adding = true
                        // Qt 6.4's linter takes Qt.callLater for a property that may not be a method.
                        Qt.callLater(() => tagInput.forceActiveFocus()) // qmllint disable type
                    }
                    background: Rectangle {
                        radius: 14
                        color: "transparent"
                        border.color: root.tint(card.categoryColor, 0.6)
                    }
                    contentItem: Row {
                        spacing: 4
                        WorkspaceGlyph {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            kind: "plus"
                            color: card.categoryColor
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Tag")
                            color: card.categoryColor
                            font.pixelSize: 13
                            font.bold: true
                        }
                    }
                }
                TextField {
                    id: tagInput
                    objectName: "tags.management.category.add_tag_input." + card.rowId
                    visible: card.adding
                    width: Math.max(100, Math.min(240, implicitWidth))
                    maximumLength: 80
                    placeholderText: qsTr("Tag name…")
                    color: root.Theme.current.onSurface
                    placeholderTextColor: root.Theme.current.onSurfaceVariant
                    background: Rectangle {
                        radius: 6
                        color: root.Theme.current.surface
                        border.color: root.Theme.current.primary
                    }
                    font.pixelSize: 13
                    onAccepted: card.submitTag()
                    onActiveFocusChanged: {
                        if (activeFocus || !card.adding)
                            return
                        if (text.trim().length > 0)
                            card.submitTag()
                        else
                            card.adding = false
                    }
                }
            }
        }
    }

    // The colour picker: the ten palette colours, the current one ringed.
    ThemedDialog {
        id: colorPicker
        property string categoryId
        property string current
        function openFor(id, color) { categoryId = id; current = color; open() }
        parent: Overlay.overlay
        title: qsTr("Choose color")
        Flow {
            width: 320
            spacing: 12
            Repeater {
                model: root.cubit.palette
                delegate: AbstractButton {
                    id: swatch
                    required property string modelData
                    objectName: "tags.color_picker.swatch." + swatch.modelData
                    width: 44
                    height: 44
                    onClicked: {
                        colorPicker.close()
                        root.cubit.setCategoryColor(colorPicker.categoryId, swatch.modelData)
                    }
                    background: Rectangle {
                        radius: 22
                        color: swatch.modelData
                        border.width: swatch.modelData === colorPicker.current ? 3 : 0
                        border.color: "white"
                    }
                    contentItem: WorkspaceGlyph {
                        visible: swatch.modelData === colorPicker.current
                        kind: "check"
                        color: "white"
                    }
                }
            }
        }
        rejectText: qsTr("Cancel")
        rejectKey: "tags.color_picker.cancel_button"
    }

    ThemedDialog {
        id: deleteCategory
        property string categoryId
        property string label
        function openFor(id, name) { categoryId = id; label = name; open() }
        parent: Overlay.overlay
        title: qsTr("Delete category")
        AppLabel {
            width: 412
            wrapMode: Text.WordWrap
            text: qsTr("The category \"%1\" will be deleted. All associated tags will be kept but lose their category.").arg(deleteCategory.label)
        }
        rejectText: qsTr("Cancel")
        rejectKey: "tags.management.delete_category.cancel_button"
        acceptText: qsTr("Delete")
        acceptKey: "tags.management.delete_category.confirm_button"
        danger: true
        onAccepted: root.cubit.deleteCategory(deleteCategory.categoryId)
    }

    NewCategoryDialog {
        id: newCategory
        cubit: root.cubit
    }

    TagDefinitionEditSheet {
        id: editSheet
        cubit: root.cubit
    }
}
