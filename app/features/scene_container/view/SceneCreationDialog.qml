pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Workspace

// The dialog in which a scene is made from the paused player: tags, an optional name and a length
// of -30 to +30 s from the current point (negative: the scene ends there), or the choice to mark
// the range on the seek bar. When the session's sport engine offers event buttons, its events
// mode records a match event at the current point with one tap instead. It renders the flow's
// state and forwards every choice to it; the close button, a tap outside and Escape close it
// without a scene.
Popup {
    id: root

    required property SceneCreationFlow flow

    readonly property Item window: root.parent
    readonly property bool wide: root.window.width >= 640 && root.window.height <= root.window.width
    readonly property bool compact: root.window.height < 520
    readonly property bool narrow: root.window.width < 500
    readonly property bool events: root.flow.mode === SceneCreationFlow.Events
    readonly property bool widePane: root.wide && root.flow.hasTags
    // The wide pane keeps its height whatever the focus leaves on the board.
    readonly property real paneHeight: Math.max(180, Math.min(460, root.window.height - 104
                                                                   - (root.flow.switcherShown ? 50 : 0)))
    readonly property color signColor: root.flow.durationSign > 0 ? root.Theme.current.durationLonger
                                       : (root.flow.durationSign < 0 ? root.Theme.current.durationShorter : root.Theme.current.primary)

    // The optional name; its "done" key does not create the scene.
    component SceneNameField: TextField {
        id: nameField
        objectName: "session.scene_creation.dialog_name_field"
        Layout.fillWidth: true
        placeholderText: qsTr("Enter the name (optional)")
        text: root.flow.name
        onTextEdited: root.flow.name = nameField.text
        Keys.onReturnPressed: (event) => event.accepted = true
        Keys.onEnterPressed: (event) => event.accepted = true
        Accessible.name: qsTr("Name")
        color: root.Theme.current.onSurface
        placeholderTextColor: root.Theme.current.onSurfaceVariant
        leftPadding: 12
        rightPadding: 12
        implicitHeight: 40
        background: Rectangle {
            radius: 8
            color: root.Theme.current.dark ? root.Theme.current.surfaceVariant : root.Theme.current.surface
            border.width: nameField.activeFocus ? 2 : 1
            border.color: nameField.activeFocus ? root.Theme.current.primary : root.Theme.current.outline
        }
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(root.window.width - 32, root.wide ? 780 : 520)
    padding: 20
    // Opened and closed imperatively (a binding on `visible` breaks once the popup closes
    // itself); a close from outside is a dismissal.
    onClosed: if (root.flow.dialogOpen) root.flow.dismiss()
    Component.onCompleted: if (root.flow.dialogOpen) root.open()
    Connections {
        target: root.flow
        function onChanged() {
            if (root.flow.dialogOpen && !root.visible)
                root.open();
            else if (!root.flow.dialogOpen && root.visible)
                root.close();
        }
    }
    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }

    background: Rectangle {
        radius: 16
        color: root.Theme.current.surface
        border.color: root.Theme.current.cardBorder
    }

    contentItem: ColumnLayout {
        objectName: "session.scene_creation.dialog"
        spacing: root.compact ? 10 : 16

        // Header.
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Canvas {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.reset();
                    ctx.strokeStyle = root.Theme.current.primary;
                    ctx.lineWidth = 2;
                    ctx.strokeRect(3, 5, 18, 14);
                    ctx.beginPath();
                    for (const y of [8, 12, 16]) {
                        ctx.moveTo(3, y); ctx.lineTo(6, y);
                        ctx.moveTo(18, y); ctx.lineTo(21, y);
                    }
                    ctx.stroke();
                }
            }
            Label {
                Layout.fillWidth: true
                objectName: "session.scene_creation.dialog_title"
                text: root.events ? qsTr("Events") : qsTr("New scene")
                font.pixelSize: 20
                font.bold: true
                color: root.Theme.current.onSurface
            }
            RoundButton {
                objectName: "session.tagging_focus.open_from_dialog"
                visible: root.flow.hasTags
                flat: true
                width: 36
                height: 36
                Accessible.name: qsTr("My tagging focus")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                contentItem: LiveTaggingGlyph {
                    kind: "filter"
                    color: root.flow.focus.focusSet ? root.Theme.current.primary : root.Theme.current.onSurface
                }
                onClicked: focusSheet.open()
            }
            RoundButton {
                objectName: "session.scene_creation.dialog_close_button"
                flat: true
                width: 36
                height: 36
                Accessible.name: qsTr("Close")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                contentItem: LiveTaggingGlyph {
                    kind: "close"
                    color: root.Theme.current.onSurface
                }
                onClicked: root.flow.dismiss()
            }
        }

        // Events first, tags second; only when both have something to offer.
        Rectangle {
            id: switcher
            objectName: "session.scene_creation.dialog_mode_switcher"
            visible: root.flow.switcherShown
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            radius: 20
            color: root.Theme.current.surfaceVariant
            border.color: root.Theme.current.outline
            border.width: 1
            Row {
                anchors.centerIn: parent
                spacing: 2
                LiveTaggingSwitcherSegment {
                    objectName: "session.live_tagging.switcher.events"
                    width: (switcher.width - 10) / 2
                    current: root.events
                    labelled: true
                    glyph: "ball"
                    text: qsTr("Events")
                    onClicked: root.flow.chooseMode(SceneCreationFlow.Events)
                }
                LiveTaggingSwitcherSegment {
                    objectName: "session.live_tagging.switcher.tags"
                    width: (switcher.width - 10) / 2
                    current: !root.events
                    labelled: true
                    glyph: "label"
                    text: qsTr("Tags")
                    onClicked: root.flow.chooseMode(SceneCreationFlow.Tags)
                }
            }
        }

        // One tonal button per event of the sport engine, wrapped in rows.
        Flow {
            objectName: "session.scene_creation.dialog_event_buttons"
            visible: root.events
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: root.flow.eventButtons
                delegate: AppButton {
                    id: eventButton
                    required property string label
                    required property string key
                    required property int index
                    objectName: eventButton.key
                    variant: AppButton.Tonal
                    text: eventButton.label
                    implicitHeight: 44
                    implicitWidth: Math.max(110, contentItem.implicitWidth + 36)
                    onClicked: root.flow.emitEvent(eventButton.index)
                }
            }
        }

        GridLayout {
            Layout.fillWidth: true
            visible: !root.events
            columns: root.widePane ? 2 : 1
            columnSpacing: 20
            rowSpacing: root.compact ? 10 : 16

            SceneNameField {
                visible: !root.widePane
            }

            // The tag board, on the left of a wide dialog.
            ScrollView {
                id: boardScroll
                objectName: "session.scene_creation.dialog_tag_board"
                visible: root.flow.hasTags
                Layout.fillWidth: true
                // At the top of its row: a board that shrank leaves no strip above it.
                Layout.alignment: Qt.AlignTop
                Layout.preferredHeight: root.widePane ? root.paneHeight
                                                      : Math.min(board.implicitHeight, root.compact ? 120 : root.window.height * 0.32)
                clip: true
                contentWidth: availableWidth
                // A board that shrank (a narrower focus) starts at its top again.
                contentHeight: board.implicitHeight
                onContentHeightChanged: {
                    const flickable = boardScroll.contentItem as Flickable;
                    if (flickable.contentY > Math.max(0, contentHeight - height))
                        flickable.contentY = 0;
                }

                TagSelectionBoard {
                    id: board
                    width: boardScroll.availableWidth
                    sections: root.flow.sections
                    onTagToggled: (uuid) => root.flow.toggleTag(uuid)
                    onCategoryToggled: (uuid) => root.flow.toggleCategory(uuid)
                }
            }

            ColumnLayout {
                Layout.fillWidth: !root.widePane
                Layout.preferredWidth: root.widePane
                                       ? Math.max(220, Math.min(300, 0.3 * root.window.width)) : -1
                Layout.alignment: Qt.AlignTop
                spacing: root.compact ? 10 : 14

                SceneNameField {
                    visible: root.widePane
                }

                // The range preview: the length in its sign's colour, with what it means.
                RowLayout {
                    objectName: "session.scene_creation.dialog_range_preview"
                    Layout.fillWidth: true
                    spacing: 10
                    Canvas {
                        id: signIcon
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        property int sign: root.flow.durationSign
                        property color tone: root.signColor
                        onSignChanged: requestPaint()
                        onToneChanged: requestPaint()
                        onPaint: {
                            const ctx = getContext("2d");
                            ctx.reset();
                            ctx.scale(width / 24, height / 24);
                            ctx.strokeStyle = signIcon.tone;
                            ctx.lineWidth = 2;
                            ctx.lineCap = "round";
                            ctx.beginPath();
                            if (signIcon.sign === 0) {
                                for (const [x, y, dx, dy] of [[3, 8, 0, -5], [21, 8, 0, -5], [3, 16, 0, 5], [21, 16, 0, 5]]) {
                                    ctx.moveTo(x, y); ctx.lineTo(x, y + dy);
                                    ctx.lineTo(x + (x < 12 ? 5 : -5), y + dy);
                                }
                                ctx.moveTo(15, 12);
                                ctx.arc(12, 12, 3, 0, Math.PI * 2, false);
                            } else {
                                ctx.arc(12, 12, 8.5, 0, Math.PI * 2, false);
                                ctx.moveTo(12, 7); ctx.lineTo(12, 12);
                                ctx.lineTo(signIcon.sign > 0 ? 15.5 : 8.5, 14);
                            }
                            ctx.stroke();
                        }
                    }
                    AppLabel {
                        objectName: "session.scene_creation.dialog_duration_text"
                        text: root.flow.durationText
                        font.pixelSize: 22
                        font.bold: true
                        color: root.signColor
                    }
                    AppLabel {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        visible: !root.compact || root.widePane
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.WordWrap
                        text: root.flow.durationSign > 0 ? qsTr("After the current point")
                            : (root.flow.durationSign < 0 ? qsTr("Before the current point")
                                                          : qsTr("Pick length via slider or visually"))
                        color: root.Theme.current.onSurfaceVariant
                    }
                }

                Slider {
                    id: slider
                    objectName: "session.scene_creation.dialog_duration_slider"
                    Layout.fillWidth: true
                    from: -30
                    to: 30
                    stepSize: 5
                    snapMode: Slider.SnapAlways
                    value: root.flow.durationSeconds
                    onMoved: root.flow.durationSeconds = value
                    // The handle and track give the slider its height: without implicit sizes
                    // it was a strip of its paddings, narrower than the handle drawn over it,
                    // and a press on most of the handle or next to the track missed it.
                    background: Item {
                        x: slider.leftPadding
                        y: slider.topPadding + slider.availableHeight / 2 - 2
                        width: slider.availableWidth
                        height: 4
                        implicitWidth: 200
                        implicitHeight: 4
                        Rectangle {
                            anchors.fill: parent
                            radius: 2
                            color: root.Theme.current.outline
                            opacity: 0.5
                        }
                        Rectangle {
                            readonly property real zero: parent.width / 2
                            readonly property real at: slider.visualPosition * parent.width
                            x: Math.min(zero, at)
                            width: Math.abs(at - zero)
                            height: parent.height
                            radius: 2
                            color: root.signColor
                        }
                    }
                    handle: Rectangle {
                        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                        y: slider.topPadding + slider.availableHeight / 2 - height / 2
                        implicitWidth: 22
                        implicitHeight: 22
                        radius: 11
                        color: root.signColor
                        border.color: root.Theme.current.surface
                        border.width: 3
                    }
                }
                // Hatch labels every 10 s, or every 15 s when narrow.
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 16
                    Repeater {
                        model: root.narrow ? [-30, -15, 0, 15, 30] : [-30, -20, -10, 0, 10, 20, 30]
                        delegate: AppLabel {
                            required property int modelData
                            x: slider.leftPadding + 11 + (modelData + 30) / 60 * (slider.availableWidth - 22) - width / 2
                            text: (modelData > 0 ? "+" : "") + modelData + " s"
                            font.pixelSize: 10
                            color: root.Theme.current.onSurfaceVariant
                        }
                    }
                }

                GridLayout {
                    Layout.fillWidth: true
                    columns: root.compact && !root.widePane ? 2 : 1
                    rowSpacing: 6
                    columnSpacing: 8
                    Button {
                        id: createButton
                        objectName: "session.scene_creation.dialog_create_with_range_button"
                        Layout.fillWidth: true
                        implicitHeight: 42
                        text: qsTr("Create scene with range %1").arg(root.flow.durationText)
                        onClicked: root.flow.create()
                        background: Rectangle {
                            radius: 21
                            color: root.Theme.current.primary
                            opacity: createButton.pressed ? 0.8 : (createButton.hovered ? 0.92 : 1)
                        }
                        contentItem: Item {
                            implicitHeight: createRow.implicitHeight
                            Row {
                                id: createRow
                                anchors.centerIn: parent
                                spacing: 8
                                Canvas {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 18
                                    height: 18
                                    onPaint: {
                                        const ctx = getContext("2d");
                                        ctx.reset();
                                        ctx.strokeStyle = "white";
                                        ctx.lineWidth = 2.2;
                                        ctx.lineCap = "round";
                                        ctx.beginPath();
                                        ctx.moveTo(3, 9.5); ctx.lineTo(7, 13.5); ctx.lineTo(15, 4.5);
                                        ctx.stroke();
                                    }
                                }
                                AppLabel {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: createButton.text
                                    color: "white"
                                    font.bold: true
                                }
                            }
                        }
                    }
                    Button {
                        id: visualButton
                        objectName: "session.scene_creation.dialog_select_visually_button"
                        Layout.fillWidth: true
                        flat: true
                        text: qsTr("Select range visually")
                        onClicked: root.flow.selectVisually()
                        contentItem: AppLabel {
                            text: visualButton.text
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                            color: root.Theme.current.primary
                            font.bold: true
                        }
                    }
                }
            }
        }
    }

    TaggingFocusSheet {
        id: focusSheet
        focusChips: root.flow.focus
    }
}
