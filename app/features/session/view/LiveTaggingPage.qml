pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Workspace
import Zavro.SportEngine

// The full-window live tagging screen: the top bar, the tagging focus chips, the tag board and the
// action bar whose duration buttons, start/stop run or quick chips make the scenes; for a session
// whose sport engine offers operator controls, a switcher leads to the events surface instead.
// All state and every decision is the controller's; this view renders it and forwards the taps.
Item {
    id: root

    required property LiveTaggingPageController controller

    objectName: "session.live_tagging.page"

    readonly property bool wide: root.width >= 620
    readonly property bool onTags: root.controller.surface === LiveTaggingPageController.Tags
    readonly property bool switcherLabels: root.width >= 520
    readonly property bool switcherCentred: root.width >= 720
    readonly property var durations: [5, 10, 20, 30]

    function durationLabel(seconds) {
        return Number(seconds).toLocaleString(Qt.locale(), "f", 0) + "s";
    }
    function anchorTime() {
        return Qt.formatTime(new Date(root.controller.anchorMs), "HH:mm:ss");
    }

    // A round icon button of the top bar with its tooltip; tinted while checked.
    component LiveTaggingIconButton: RoundButton {
        id: iconButton
        property string glyph
        property string tip
        width: 40
        height: 40
        flat: true
        Accessible.name: iconButton.tip
        ToolTip.visible: hovered && iconButton.tip.length > 0
        ToolTip.text: iconButton.tip
        background: Rectangle {
            radius: 20
            color: iconButton.checked ? Qt.rgba(iconButton.Theme.current.primary.r, iconButton.Theme.current.primary.g, iconButton.Theme.current.primary.b, 0.18)
                                      : (iconButton.hovered ? iconButton.Theme.current.surfaceVariant : "transparent")
        }
        contentItem: Item {
            LiveTaggingGlyph {
                anchors.centerIn: parent
                width: 22
                height: 22
                kind: iconButton.glyph
                color: iconButton.checked ? iconButton.Theme.current.primary : iconButton.Theme.current.onSurface
            }
        }
    }

    // An outlined duration button, or a quick chip filled with the primary colour once chosen.
    component LiveTaggingChoiceButton: AbstractButton {
        id: choice
        property bool chosen: false
        hoverEnabled: true
        background: Rectangle {
            radius: 10
            color: choice.chosen ? choice.Theme.current.primary
                 : (choice.pressed ? choice.Theme.current.surfaceVariant : (choice.hovered && choice.enabled ? Qt.rgba(choice.Theme.current.primary.r, choice.Theme.current.primary.g, choice.Theme.current.primary.b, 0.08) : "transparent"))
            border.width: choice.chosen ? 0 : 1.5
            border.color: choice.enabled ? choice.Theme.current.primary : choice.Theme.current.outline
            opacity: choice.enabled ? 1 : 0.5
        }
        contentItem: AppLabel {
            text: choice.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 16
            font.bold: true
            color: choice.chosen ? "white" : (choice.enabled ? choice.Theme.current.primary : choice.Theme.current.onSurfaceVariant)
        }
    }

    // The start/stop pill: "Start" on the primary colour, or the running seconds on the live colour.
    component LiveTaggingStartStopButton: AbstractButton {
        id: startStop
        required property LiveTaggingPageController controller
        readonly property bool running: startStop.controller.running
        width: Math.max(120, startRow.implicitWidth + 32)
        height: 44
        text: startStop.running
              ? "Stop - " + (startStop.controller.elapsedMs / 1000).toFixed(1) + " s"
              : qsTr("Start")
        onClicked: startStop.controller.startStop()
        background: Rectangle {
            radius: 22
            color: startStop.running ? startStop.Theme.current.recordingIndicator : startStop.Theme.current.primary
            opacity: startStop.pressed ? 0.8 : 1
            Behavior on color { ColorAnimation { duration: 160 } }
        }
        contentItem: Item {
            Row {
                id: startRow
                anchors.centerIn: parent
                spacing: 8
                LiveTaggingGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    kind: startStop.running ? "stop" : "play"
                    color: "white"
                }
                AppLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: startStop.text
                    font.pixelSize: 16
                    font.bold: true
                    color: "white"
                }
            }
        }
    }

    // "Clear": drops the selection and an open run.
    component LiveTaggingClearButton: AbstractButton {
        id: clear
        required property LiveTaggingPageController controller
        enabled: clear.controller.clearEnabled
        hoverEnabled: true
        width: clearRow.implicitWidth + 20
        height: 40
        onClicked: clear.controller.clear()
        background: Rectangle {
            radius: 8
            color: clear.hovered && clear.enabled ? clear.Theme.current.surfaceVariant : "transparent"
        }
        contentItem: Item {
            opacity: clear.enabled ? 1 : 0.45
            Row {
                id: clearRow
                anchors.centerIn: parent
                spacing: 6
                LiveTaggingGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    kind: "refresh"
                    color: clear.Theme.current.primary
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Clear")
                    font.pixelSize: 15
                    font.bold: true
                    color: clear.Theme.current.primary
                }
            }
        }
    }

    // A centred hint with a crossed-out label icon, its title, text and an optional button.
    component LiveTaggingHint: Column {
        id: hint
        property string title
        property string text
        property string buttonKey
        property string buttonText
        signal buttonClicked
        spacing: 12
        LiveTaggingGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            kind: "label_off"
            color: hint.Theme.current.onSurfaceVariant
        }
        AppLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: hint.title
            font.pixelSize: 18
            font.bold: true
            color: hint.Theme.current.onSurface
        }
        AppLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: hint.text
            color: hint.Theme.current.onSurfaceVariant
        }
        Button {
            objectName: hint.buttonKey
            anchors.horizontalCenter: parent.horizontalCenter
            visible: hint.buttonText.length > 0
            text: hint.buttonText
            icon.width: 0
            onClicked: hint.buttonClicked()
        }
    }

    VignetteBackground {
        anchors.fill: parent
    }

    BusyIndicator {
        objectName: "session.live_tagging.loading"
        anchors.centerIn: parent
        visible: !root.controller.loaded
        running: visible
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: root.controller.loaded

        // Top bar.
        Item {
            id: topBar
            Layout.fillWidth: true
            Layout.preferredHeight: 56

            Row {
                id: leftGroup
                objectName: "session.live_tagging.title_group"
                // Centred, the switcher leaves each group half of the rest.
                readonly property real maxWidth: root.controller.switcherShown && root.switcherCentred
                                                 ? (topBar.width - switcher.width) / 2 - 24
                                                 : topBar.width - rightGroup.width - (root.controller.switcherShown ? switcher.width + 16 : 0) - 40
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: root.Theme.current.recordingIndicator
                }
                Label {
                    id: title
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, Math.min(title.implicitWidth, leftGroup.maxWidth - 20 - (badge.visible ? badge.width + 10 : 0)))
                    text: qsTr("Live Tagging")
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                    color: root.Theme.current.onSurface
                }
                Rectangle {
                    id: badge
                    objectName: "session.live_tagging.tag_count_badge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.onTags && !root.controller.quickMode && root.controller.selectedCount > 0
                    width: badgeText.implicitWidth + 16
                    height: 24
                    radius: 12
                    color: root.Theme.current.primary
                    AppLabel {
                        id: badgeText
                        anchors.centerIn: parent
                        text: qsTr("%n Tags", "", root.controller.selectedCount)
                        font.pixelSize: 12
                        font.bold: true
                        color: "white"
                    }
                }
            }

            // From 720 px in the middle of the bar, else in the middle of the space between the
            // groups.
            Rectangle {
                id: switcher
                objectName: "session.live_tagging.switcher"
                visible: root.controller.switcherShown
                anchors.verticalCenter: parent.verticalCenter
                x: root.switcherCentred ? Math.round((topBar.width - switcher.width) / 2)
                   : Math.round(leftGroup.x + leftGroup.width
                                + (rightGroup.x - leftGroup.x - leftGroup.width - switcher.width) / 2)
                width: segments.implicitWidth + 8
                height: 40
                radius: 20
                color: root.Theme.current.surfaceVariant
                border.color: root.Theme.current.outline
                border.width: 1

                Row {
                    id: segments
                    anchors.centerIn: parent
                    spacing: 2
                    LiveTaggingSwitcherSegment {
                        objectName: "session.live_tagging.switcher.tags"
                        current: root.onTags
                        labelled: root.switcherLabels
                        glyph: "label"
                        text: qsTr("Tags")
                        onClicked: root.controller.selectSurface(LiveTaggingPageController.Tags)
                    }
                    LiveTaggingSwitcherSegment {
                        objectName: "session.live_tagging.switcher.events"
                        current: !root.onTags
                        labelled: root.switcherLabels
                        glyph: "ball"
                        text: qsTr("Events")
                        onClicked: root.controller.selectSurface(LiveTaggingPageController.Events)
                    }
                }
            }

            Row {
                id: rightGroup
                objectName: "session.live_tagging.actions_group"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                LiveTaggingIconButton {
                    objectName: "session.live_tagging.help_button"
                    visible: root.controller.hasTags && root.onTags
                    glyph: "help"
                    tip: qsTr("Tagging modes")
                    onClicked: helpDialog.open()
                }
                LiveTaggingIconButton {
                    objectName: "session.live_tagging.quick_mode_toggle"
                    visible: root.controller.hasTags && root.onTags
                    glyph: root.controller.quickMode ? "bolt_filled" : "bolt"
                    checked: root.controller.quickMode
                    tip: qsTr("Quick Mode")
                    onClicked: root.controller.toggleQuickMode()
                }
                LiveTaggingIconButton {
                    objectName: "session.live_tagging.close_button"
                    glyph: "close"
                    tip: qsTr("close")
                    onClicked: root.controller.closePage()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: root.Theme.current.divider
        }

        TaggingFocusChipRow {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: visible ? 10 : 0
            focusChips: root.controller.focus
            visible: root.onTags && root.controller.hasTags && root.controller.focus.chips.count > 0
        }

        // Body.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 12

            // The match operation's operator view fills it: its control bar at the top, or the
            // cockpit for a manifest with a line-up grid.
            Item {
                objectName: "session.live_tagging.events_body"
                anchors.fill: parent
                visible: !root.onTags

                OperatorControlBar {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: Math.min(implicitHeight, parent.height)
                    bar: root.controller.controlBar
                }
                HandballTrackingCockpit {
                    anchors.fill: parent
                    visible: root.controller.eventsView === SessionKinds.EventsCockpit
                    cockpit: root.controller.cockpit
                }
            }

            LiveTagSelectionBoard {
                anchors.fill: parent
                visible: root.onTags && root.controller.body === LiveTaggingPageController.Board
                controller: root.controller
            }

            Rectangle {
                objectName: "session.live_tagging.selection_hint"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 4
                visible: root.onTags && root.controller.body === LiveTaggingPageController.Board && root.controller.selectionHintShown
                width: hintText.implicitWidth + 20
                height: 28
                radius: 14
                color: root.Theme.current.surface
                border.color: root.Theme.current.cardBorder
                AppLabel {
                    id: hintText
                    anchors.centerIn: parent
                    text: qsTr("Scene End: %1").arg(root.anchorTime())
                    font.pixelSize: 13
                    color: root.Theme.current.onSurface
                }
            }

            LiveTaggingHint {
                objectName: "session.live_tagging.no_tags_hint"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                visible: root.onTags && root.controller.body === LiveTaggingPageController.NoTags
                title: qsTr("No tags defined")
                text: qsTr("You can still mark scenes without a tag — use start/stop or a duration button. Create tags in the tag management.")
            }
            LiveTaggingHint {
                objectName: "session.live_tagging.focus_hint"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                visible: root.onTags && root.controller.body === LiveTaggingPageController.FocusHidesAll
                title: qsTr("Focus hides every tag")
                text: qsTr("The selected categories have no tags in this session. You can still create scenes without a tag.")
                buttonKey: "session.tagging_focus.empty_reset"
                buttonText: qsTr("Show all categories")
                onButtonClicked: root.controller.showAllCategories()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            visible: root.onTags
            color: root.Theme.current.divider
        }

        // Action bar.
        Item {
            id: actionBar
            visible: root.onTags
            objectName: root.controller.quickMode ? "session.live_tagging.quick_bar"
                        : (root.wide ? "session.live_tagging.wide_bar" : "session.live_tagging.narrow_bar")
            Layout.fillWidth: true
            Layout.preferredHeight: root.controller.quickMode ? 64 : (root.wide ? 64 : 124)

            // Notices stay above the duration buttons.
            AppNoticeInsetReservation {
                objectName: "session.live_tagging.action_bar_inset"
                anchors.fill: parent
                edge: AppNoticeInsetReservation.Bottom
            }

            Row {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                visible: root.controller.quickMode

                Repeater {
                    model: root.durations
                    delegate: LiveTaggingChoiceButton {
                        required property int modelData
                        objectName: "session.live_tagging.quick_duration_chip." + modelData
                        width: (actionBar.width - 20 - 3 * 8) / 4
                        height: 44
                        text: root.durationLabel(modelData)
                        chosen: root.controller.quickDuration === modelData
                        onClicked: root.controller.selectQuickDuration(modelData)
                    }
                }
            }

            // Wide: the durations, a divider and start/stop centred; clear at the right edge.
            Item {
                anchors.fill: parent
                visible: !root.controller.quickMode && root.wide

                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    Repeater {
                        model: root.durations
                        delegate: LiveTaggingChoiceButton {
                            required property int modelData
                            objectName: "session.live_tagging.duration_button." + modelData
                            width: 72
                            height: 44
                            text: root.durationLabel(modelData)
                            enabled: !root.controller.running
                            onClicked: root.controller.pressDuration(modelData)
                        }
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 1
                        height: 28
                        color: root.Theme.current.divider
                    }
                    LiveTaggingStartStopButton {
                        objectName: "session.live_tagging.start_stop_button"
                        anchors.verticalCenter: parent.verticalCenter
                        controller: root.controller
                        visible: !root.controller.quickMode && root.wide
                    }
                }
                LiveTaggingClearButton {
                    objectName: "session.live_tagging.clear_button"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    controller: root.controller
                    visible: !root.controller.quickMode && root.wide
                }
            }

            // Narrow: the durations in a row of equal widths; below, clear and start/stop.
            Column {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                visible: !root.controller.quickMode && !root.wide

                Row {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: root.durations
                        delegate: LiveTaggingChoiceButton {
                            required property int modelData
                            objectName: "session.live_tagging.duration_button." + modelData
                            width: (parent.width - 3 * 8) / 4
                            height: 44
                            text: root.durationLabel(modelData)
                            enabled: !root.controller.running
                            onClicked: root.controller.pressDuration(modelData)
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: 48
                    LiveTaggingClearButton {
                        objectName: "session.live_tagging.clear_button"
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        controller: root.controller
                        visible: !root.controller.quickMode && !root.wide
                    }
                    LiveTaggingStartStopButton {
                        objectName: "session.live_tagging.start_stop_button"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        controller: root.controller
                        visible: !root.controller.quickMode && !root.wide
                    }
                }
            }
        }
    }

    // The page's two dialogs, closed by their one button (or Enter).
    component LiveTaggingDialog: ThemedDialog {
        id: dialog
        property string closeKey
        acceptText: qsTr("Close")
        acceptKey: dialog.closeKey
    }

    LiveTaggingDialog {
        id: helpDialog
        closeKey: "session.live_tagging.help_close_button"
        title: qsTr("Tagging modes")
        width: Math.min(root.width - 48, 468)

        contentItem: ColumnLayout {
            objectName: "session.live_tagging.help_dialog"
            spacing: 18
            Repeater {
                model: [
                    { glyph: "label", title: qsTr("Standard mode"), text: qsTr("Select one or more tags, then use Start/Stop or a duration button to create a scene with those tags.") },
                    { glyph: "bolt", title: qsTr("Quick mode"), text: qsTr("Pick a duration, then tap a tag to instantly create a scene of that length with just that tag.") }
                ]
                delegate: RowLayout {
                    id: helpRow
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 12
                    LiveTaggingGlyph {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        kind: helpRow.modelData.glyph
                        color: root.Theme.current.primary
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        AppLabel {
                            Layout.fillWidth: true
                            text: helpRow.modelData.title
                            font.bold: true
                            color: root.Theme.current.onSurface
                        }
                        AppLabel {
                            Layout.fillWidth: true
                            text: helpRow.modelData.text
                            wrapMode: Text.WordWrap
                            color: root.Theme.current.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }

    // Opened when the session ends; only its button closes it, and live tagging with it.
    LiveTaggingDialog {
        id: endedDialog
        closeKey: "session.live_tagging.session_ended_close_button"
        closePolicy: Popup.NoAutoClose
        title: qsTr("Live Tagging")
        width: Math.min(root.width - 48, 420)
        onAccepted: root.controller.closePage()

        contentItem: Label {
            objectName: "session.live_tagging.session_ended_text"
            text: qsTr("The session has ended.")
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurfaceVariant
        }
    }
    // The window's close during a run asks first: closing drops an open run, and the scene the
    // coach is marking would be gone without a word. A second close while the scene is being
    // saved goes through, so a store that does not answer cannot hold the window.
    Connections {
        target: root.Window.window
        function onClosing(close) {
            if (!root.controller.runOpen)
                return;
            close.accepted = false;
            closeQuestion.open();
        }
    }
    Connections {
        target: root.controller
        // The question goes once there is no run left to save: a scene that could not be
        // stored (its failure is shown), or a run the page ended itself.
        function onChanged() {
            if (closeQuestion.visible && !root.controller.runOpen
                    && !root.controller.savingBeforeClose)
                closeQuestion.close();
        }
        function onReadyToClose() {
            closeQuestion.close();
            if (root.Window.window)
                root.Window.window.close();
        }
    }
    ThemedDialog {
        id: closeQuestion
        objectName: "session.live_tagging.close_question"
        title: qsTr("A scene is running")
        rejectText: qsTr("Keep tagging")
        rejectKey: "session.live_tagging.close_question.keep_button"
        acceptText: qsTr("Stop and save scene")
        acceptKey: "session.live_tagging.close_question.save_button"
        acceptCloses: false
        busy: root.controller.savingBeforeClose
        closePolicy: root.controller.savingBeforeClose ? Popup.NoAutoClose
                                                       : Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onConfirmRequested: root.controller.stopRunBeforeClose()

        Label {
            objectName: "session.live_tagging.close_question.text"
            width: parent.width
            text: qsTr("The scene you started is still running. Stop it and save it before Zavro closes, or keep tagging?")
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurfaceVariant
        }
    }

    Component.onCompleted: if (root.controller.sessionEnded) endedDialog.open()
    Connections {
        target: root.controller
        function onChanged() {
            if (root.controller.sessionEnded && !endedDialog.visible)
                endedDialog.open();
        }
    }
}
