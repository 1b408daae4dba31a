pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.BoxInput

// The box menu's "Remote control": the remotes the box knows with the scope it applies now,
// the set-up of a new remote, taking over an old entry's bindings, removing unplugged remotes,
// and the detail of one remote with its binding matrix and the action picker.
MenuScaffold {
    id: root

    /// Built by the box page for this panel.
    required property BoxInputPageModel model

    title: qsTr("Remote control")

    function setupErrorText(error) {
        return qsTr("The model could not be assigned.");
    }
    function bindErrorText(error) {
        if (error === BoxInputKinds.HoldUnsupported)
            return qsTr("This button never reports a hold — it always sends the same short pulse.");
        if (error === BoxInputKinds.UnknownAction)
            return qsTr("The box does not know this action.");
        return qsTr("Binding could not be saved");
    }

    Connections {
        target: root.model
        function onSetUpDone(error, identifying) {
            // The sheet stays, its models disabled, until the box has answered.
            setupSheet.close();
            if (error !== BoxInputKinds.NoError)
                root.model.showNotice(root.setupErrorText(error));
        }
        function onAdoptDone(error) {
            if (error !== BoxInputKinds.NoError)
                root.model.showNotice(qsTr("Takeover failed"));
        }
        function onForgetDone(error) {
            if (error === BoxInputKinds.DeviceOnline)
                root.model.showNotice(qsTr("Unplug the remote control first to remove it."));
            else if (error !== BoxInputKinds.NoError)
                root.model.showNotice(qsTr("Removing failed"));
        }
        function onBindDone(error) {
            if (error !== BoxInputKinds.NoError)
                root.model.showNotice(root.bindErrorText(error));
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: root.model.phase === BoxInputPageModel.Waiting || root.model.phase === BoxInputPageModel.Loading
        running: visible
        palette.dark: root.Theme.current.primary
        palette.text: root.Theme.current.primary
    }
    Label {
        objectName: "box_input.disconnected"
        anchors.centerIn: parent
        visible: root.model.phase === BoxInputPageModel.Disconnected
        text: qsTr("Zavro Box unreachable")
        color: root.Theme.current.onSurfaceVariant
    }
    ColumnLayout {
        anchors.centerIn: parent
        visible: root.model.phase === BoxInputPageModel.Failed
        spacing: 12
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Zavro Box unreachable")
            color: root.Theme.current.onSurfaceVariant
        }
        AppButton {
            objectName: "box_input.retry"
            Layout.alignment: Qt.AlignHCenter
            variant: AppButton.Outlined
            text: qsTr("Try again")
            onClicked: root.model.retry()
        }
    }

    Flickable {
        objectName: "box_input.list"
        anchors.fill: parent
        visible: root.model.phase === BoxInputPageModel.Loaded && !root.model.detailShown
        contentHeight: list.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: list
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10

            Rectangle {
                objectName: "box_input.assignment_error"
                Layout.fillWidth: true
                visible: root.model.assignmentFailed
                implicitHeight: 48
                radius: 10
                color: root.Theme.current.errorContainer
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    spacing: 10
                    MdiIcon { codePoint: 0xF0028; size: 20; color: root.Theme.current.onErrorContainer }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: qsTr("The model could not be assigned.")
                        color: root.Theme.current.onErrorContainer
                    }
                }
            }
            Rectangle {
                objectName: "box_input.identify_banner"
                Layout.fillWidth: true
                visible: root.model.identifying
                implicitHeight: 60
                radius: 10
                color: Qt.rgba(root.Theme.current.secondary.r, root.Theme.current.secondary.g, root.Theme.current.secondary.b, 0.16)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 4
                    spacing: 10
                    MdiIcon { codePoint: 0xF043E; size: 22; color: root.Theme.current.secondary }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppLabel {
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: qsTr("Now press a button on the %1.").arg(root.model.identifyingProfileName)
                            color: root.Theme.current.onSurface
                            font.weight: Font.Medium
                        }
                        Label {
                            text: qsTr("Waiting for a button press…")
                            color: root.Theme.current.onSurfaceVariant
                            font.pixelSize: 12
                        }
                    }
                    MenuIconButton {
                        objectName: "box_input.identify_banner.close"
                        icon: 0xF0156
                        onActivated: root.model.stopLearnMode()
                    }
                }
            }
            RowLayout {
                objectName: "box_input.active_scope"
                Layout.fillWidth: true
                visible: root.model.activeScope.shown
                spacing: 8
                Rectangle {
                    visible: root.model.activeScope.source === BoxInputKinds.Recording
                    implicitWidth: 10
                    implicitHeight: 10
                    radius: 5
                    color: root.Theme.current.error
                }
                MdiIcon {
                    visible: root.model.activeScope.source !== BoxInputKinds.Recording
                    codePoint: 0xF0849
                    size: 16
                    color: root.Theme.current.onSurfaceVariant
                }
                AppLabel {
                    objectName: "box_input.active_scope.text"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: root.Theme.current.onSurfaceVariant
                    text: qsTr("Active bindings: ") + root.model.activeScope.name + " — "
                          + (root.model.activeScope.source === BoxInputKinds.Recording ? qsTr("recording running")
                             : root.model.activeScope.source === BoxInputKinds.Live ? qsTr("session live")
                             : qsTr("last used"))
                }
            }
            Repeater {
                model: root.model.devices
                delegate: BoxInputDeviceCard {
                    id: card
                    Layout.fillWidth: true
                    onOpened: root.model.selectDevice(card.rowId)
                    onSetUpRequested: displayName => setupSheet.openFor(card.rowId, card.name, displayName)
                    onAdoptRequested: root.model.adopt(card.rowId, card.adoptKey)
                    onForgetRequested: displayName => forgetDialog.openFor(card.rowId, displayName)
                }
            }
            ColumnLayout {
                objectName: "box_input.empty"
                Layout.fillWidth: true
                Layout.topMargin: 40
                visible: root.model.devices.count === 0
                spacing: 8
                MdiIcon {
                    Layout.alignment: Qt.AlignHCenter
                    codePoint: 0xF0454
                    size: 40
                    color: root.Theme.current.onSurfaceVariant
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("No remote control attached")
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: root.Theme.current.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("Plug a remote into the Zavro Box — it will show up here automatically.")
                    color: root.Theme.current.onSurfaceVariant
                }
            }
        }
    }

    BoxInputDetail {
        anchors.fill: parent
        visible: root.model.phase === BoxInputPageModel.Loaded && root.model.detailShown
        model: root.model
        onRenameRequested: displayName => renameDialog.openFor(root.model.detail.key, displayName)
        onChangeModelRequested: displayName => setupSheet.openFor(root.model.detail.key, root.model.detail.name, displayName)
        onScopeRequested: scopeSheet.open()
        onCellTapped: (buttonKey, gesture) => picker.openFor(buttonKey, gesture)
    }

    // The set-up of a remote: its name and the model among those the box offers for it.
    Popup {
        id: setupSheet
        property string deviceKey: ""
        property string boxName: ""
        property string openedName: ""
        property bool busy: false
        property var profiles: []
        function openFor(key, boxName, displayName) {
            setupSheet.deviceKey = key;
            setupSheet.boxName = boxName;
            setupSheet.openedName = displayName;
            setupSheet.busy = false;
            setupSheet.profiles = root.model.profilesFor(key);
            nameField.text = displayName;
            setupSheet.open();
        }
        objectName: "box_input.setup_sheet"
        parent: Overlay.overlay
        modal: true
        focus: true
        // Kept inside the window: the sheet grows once the box's models are in.
        margins: 0
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        width: parent ? Math.min(480, parent.width) : 480
        padding: 20
        palette.windowText: root.Theme.current.onSurface
        palette.text: root.Theme.current.onSurface
        palette.highlight: root.Theme.current.primary
        Overlay.modal: Rectangle {
            color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
        }
        background: Rectangle {
            color: root.Theme.current.surface
            border.color: root.Theme.current.outline
            radius: 20
        }
        contentItem: ColumnLayout {
            objectName: "box_input.setup_sheet.body"
            spacing: 10
            Label {
                text: qsTr("Set up remote control")
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
            }
            AppLabel {
                text: setupSheet.boxName
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
            Label {
                text: qsTr("Name")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
            AppTextField {
                id: nameField
                objectName: "box_input.setup.name_field"
                Layout.fillWidth: true
                maximumLength: 40
            }
            Label {
                Layout.topMargin: 6
                text: qsTr("Model")
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurfaceVariant
            }
            Repeater {
                model: setupSheet.profiles
                delegate: ItemDelegate {
                    id: profileRow
                    required property var modelData
                    objectName: "box_input.profile." + profileRow.modelData.id
                    // Themed: the style's own row background is light in the dark theme.
                    background: Rectangle {
                        radius: 8
                        color: profileRow.down || profileRow.hovered || profileRow.visualFocus ? root.Theme.current.surfaceVariant
                                                                                   : "transparent"
                    }
                    Layout.fillWidth: true
                    enabled: !setupSheet.busy
                    onClicked: {
                        setupSheet.busy = true;
                        root.model.chooseProfile(setupSheet.deviceKey, profileRow.modelData.id,
                                                 nameField.text, setupSheet.openedName);
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        MdiIcon { codePoint: 0xF0454; size: 20; color: root.Theme.current.primary }
                        AppLabel {
                            Layout.fillWidth: true
                            text: profileRow.modelData.name
                            color: root.Theme.current.onSurface
                        }
                        MdiIcon {
                            visible: profileRow.modelData.current
                            codePoint: 0xF012C
                            size: 18
                            color: root.Theme.current.primary
                        }
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                color: root.Theme.current.onSurfaceVariant
                text: qsTr("Your model is missing? Contact us — we will add it in an update.")
            }
        }
    }

    // Which scope's bindings the detail shows.
    Popup {
        id: scopeSheet
        objectName: "box_input.scope_sheet"
        parent: Overlay.overlay
        modal: true
        focus: true
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        width: parent ? Math.min(420, parent.width) : 420
        padding: 16
        Overlay.modal: Rectangle {
            color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
        }
        background: Rectangle {
            color: root.Theme.current.surface
            border.color: root.Theme.current.outline
            radius: 20
        }
        contentItem: ColumnLayout {
            objectName: "box_input.scope_sheet.body"
            spacing: 2
            Label {
                visible: root.model.scopeOrgs.count > 0
                text: qsTr("Organization")
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurfaceVariant
            }
            Repeater {
                model: root.model.scopeOrgs
                delegate: BoxInputScopeRow {
                    Layout.fillWidth: true
                    onChosen: scope => {
                        root.model.chooseScope(scope);
                        scopeSheet.close();
                    }
                }
            }
            Label {
                Layout.topMargin: 6
                visible: root.model.scopeTeams.count > 0
                text: qsTr("Teams")
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurfaceVariant
            }
            Repeater {
                model: root.model.scopeTeams
                delegate: BoxInputScopeRow {
                    Layout.fillWidth: true
                    onChosen: scope => {
                        root.model.chooseScope(scope);
                        scopeSheet.close();
                    }
                }
            }
        }
    }

    // The action picker of one cell.
    Popup {
        id: picker
        property string buttonKey: ""
        property string gesture: ""
        property var content: ({})
        function openFor(buttonKey, gesture) {
            picker.buttonKey = buttonKey;
            picker.gesture = gesture;
            picker.content = root.model.picker(buttonKey, gesture);
            picker.open();
        }
        function bindAction(row) {
            if (row.hasParams)
                paramsSheet.openFor(row.id, picker.buttonKey, picker.gesture);
            else {
                root.model.bind(row.id, picker.buttonKey, picker.gesture, {});
                picker.close();
            }
        }
        objectName: "box_input.action_picker"
        parent: Overlay.overlay
        modal: true
        focus: true
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        width: parent ? Math.min(480, parent.width) : 480
        height: parent ? Math.min(implicitHeight, parent.height - 24) : implicitHeight
        padding: 16
        Overlay.modal: Rectangle {
            color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
        }
        background: Rectangle {
            color: root.Theme.current.surface
            border.color: root.Theme.current.outline
            radius: 20
        }
        contentItem: ColumnLayout {
            objectName: "box_input.action_picker.body"
            spacing: 4
            Label {
                text: qsTr("Choose action")
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
            }
            AppLabel {
                Layout.fillWidth: true
                elide: Text.ElideRight
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
                text: (picker.content.scopeLabel || "") + "  ·  " + (picker.content.buttonName || "")
                      + "  ·  " + picker.gesture
            }
            ListView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 360)
                clip: true
                model: picker.content.rows || []
                delegate: ItemDelegate {
                    id: actionRow
                    required property var modelData
                    objectName: "box_input.action_picker." + actionRow.modelData.id
                    // Themed: the style's own row background is light in the dark theme.
                    background: Rectangle {
                        radius: 8
                        color: actionRow.down || actionRow.hovered || actionRow.visualFocus ? root.Theme.current.surfaceVariant
                                                                                   : "transparent"
                    }
                    width: ListView.view.width
                    onClicked: {
                        if (actionRow.modelData.destructive)
                            confirmDialog.ask(actionRow.modelData);
                        else
                            picker.bindAction(actionRow.modelData);
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            AppLabel {
                                Layout.fillWidth: true
                                text: actionRow.modelData.label
                                color: root.Theme.current.onSurface
                                elide: Text.ElideRight
                            }
                            AppLabel {
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: actionRow.modelData.description
                                color: root.Theme.current.onSurfaceVariant
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                        }
                        MdiIcon {
                            visible: actionRow.modelData.checked || actionRow.modelData.destructive
                            codePoint: actionRow.modelData.checked ? 0xF012C : 0xF0026
                            size: 18
                            color: actionRow.modelData.checked ? root.Theme.current.primary : root.Theme.current.warning
                        }
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                visible: picker.content.hasBinding === true
                implicitHeight: 1
                color: root.Theme.current.divider
            }
            ItemDelegate {
                id: clearRow
                objectName: "box_input.action_picker.clear"
                // Themed: the style's own row background is light in the dark theme.
                background: Rectangle {
                    radius: 8
                    color: clearRow.down || clearRow.hovered || clearRow.visualFocus ? root.Theme.current.surfaceVariant
                                                                               : "transparent"
                }
                Layout.fillWidth: true
                visible: picker.content.hasBinding === true
                onClicked: {
                    root.model.unbind(picker.buttonKey, picker.gesture);
                    picker.close();
                }
                contentItem: RowLayout {
                    spacing: 8
                    MdiIcon { codePoint: 0xF01B4; size: 18; color: root.Theme.current.error }
                    Label {
                        text: qsTr("Remove binding")
                        color: root.Theme.current.error
                    }
                }
            }
        }
    }

    BoxInputParamsSheet {
        id: paramsSheet
        model: root.model
        onSaved: picker.close()
    }

    ThemedDialog {
        id: confirmDialog
        property var row: ({})
        function ask(row) {
            confirmDialog.row = row;
            confirmDialog.open();
        }
        title: confirmDialog.row.label || ""
        rejectText: qsTr("Cancel")
        acceptText: qsTr("OK")
        onAccepted: if (picker.visible) picker.bindAction(confirmDialog.row)
        contentItem: Label {
            objectName: "box_input.confirm_dialog.body"
            wrapMode: Text.WordWrap
            text: qsTr("This action takes effect immediately and does not ask.")
            color: root.Theme.current.onSurface
        }
    }

    ThemedDialog {
        id: renameDialog
        property string deviceKey: ""
        property string currentName: ""
        function openFor(key, name) {
            renameDialog.deviceKey = key;
            renameDialog.currentName = name;
            renameField.text = name;
            renameDialog.open();
            renameField.forceActiveFocus();
        }
        title: qsTr("Rename")
        contentItem: ColumnLayout {
            objectName: "box_input.rename_dialog.body"
            spacing: 12
            AppTextField {
                id: renameField
                objectName: "box_input.detail.rename_field"
                Layout.fillWidth: true
                maximumLength: 40
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                AppButton {
                    variant: AppButton.Text
                    text: qsTr("Cancel")
                    onClicked: renameDialog.close()
                }
                AppButton {
                    objectName: "box_input.detail.rename_save"
                    text: qsTr("OK")
                    onClicked: {
                        root.model.rename(renameDialog.deviceKey, renameField.text, renameDialog.currentName);
                        renameDialog.close();
                    }
                }
            }
        }
    }

    ThemedDialog {
        id: forgetDialog
        property string deviceKey: ""
        property string displayName: ""
        function openFor(key, name) {
            forgetDialog.deviceKey = key;
            forgetDialog.displayName = name;
            forgetDialog.open();
        }
        title: qsTr("Remove remote control?")
        contentItem: ColumnLayout {
            objectName: "box_input.forget_dialog.body"
            spacing: 12
            AppLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: root.Theme.current.onSurface
                text: qsTr("Bindings, model choice and name of \"%1\" will be deleted from the box.").arg(forgetDialog.displayName)
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                AppButton {
                    variant: AppButton.Text
                    text: qsTr("Cancel")
                    onClicked: forgetDialog.close()
                }
                AppButton {
                    objectName: "box_input.forget.confirm"
                    fillColor: root.Theme.current.error
                    text: qsTr("Remove")
                    onClicked: {
                        root.model.forget(forgetDialog.deviceKey);
                        forgetDialog.close();
                    }
                }
            }
        }
    }
}
