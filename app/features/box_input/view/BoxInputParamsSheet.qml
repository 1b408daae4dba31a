pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.BoxInput

// The properties of an action before it is bound: one control per parameter as the box
// describes it (options per team, a slider, a number, a switch, a text or option chips), and
// "Save", which binds with the values.
Popup {
    id: root

    required property BoxInputPageModel model

    property string actionId: ""
    property string buttonKey: ""
    property string gesture: ""
    property var editor: ({})
    property var values: ({})

    signal saved()

    function openFor(actionId, buttonKey, gesture) {
        root.actionId = actionId;
        root.buttonKey = buttonKey;
        root.gesture = gesture;
        root.editor = root.model.editor(actionId, buttonKey, gesture);
        root.values = root.editor.values || {};
        root.open();
    }
    function labelFor(key) {
        switch (key) {
        case "title": return qsTr("Title");
        case "tag": case "tags": return qsTr("Tag");
        case "pre_roll_s": return qsTr("Pre-roll");
        case "post_roll_s": return qsTr("Post-roll");
        case "visibility": return qsTr("Visibility");
        case "favorite": return qsTr("Star");
        case "camera_id": return qsTr("Camera");
        }
        return key;
    }
    function optionLabel(field, option) {
        if (field.hasValueLabels || field.key !== "visibility")
            return option.label;
        switch (option.value) {
        case "public": return qsTr("Public");
        case "entity": return qsTr("Team");
        case "trainerOnly": return qsTr("Trainers only");
        case "private": return qsTr("Private");
        }
        return option.value;
    }
    function setValue(key, value) {
        const next = Object.assign({}, root.values);
        if (value === undefined)
            delete next[key];
        else
            next[key] = value;
        root.values = next;
    }
    function selectedIn(key, value) {
        const stored = root.values[key];
        if (Array.isArray(stored))
            return stored.map(v => String(v)).indexOf(value) >= 0;
        return typeof stored === "string" && stored === value;
    }
    function teamSelected(key, teamId, value) {
        const stored = root.values[key];
        if (!stored || typeof stored !== "object" || Array.isArray(stored))
            return false;
        const list = stored[teamId];
        return Array.isArray(list) && list.map(v => String(v)).indexOf(value) >= 0;
    }

    objectName: "box_input.params_sheet"
    parent: Overlay.overlay
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(520, parent.width) : 520
    height: parent ? Math.min(implicitHeight, parent.height - 24) : implicitHeight
    padding: 20
    palette.windowText: root.Theme.current.onSurface
    palette.text: root.Theme.current.onSurface
    palette.base: root.Theme.current.surfaceVariant
    palette.button: root.Theme.current.surface
    palette.buttonText: root.Theme.current.primary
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
        objectName: "box_input.params_sheet.body"
        spacing: 10
        Label {
            Layout.fillWidth: true
            text: qsTr("Properties")
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: root.Theme.current.onSurface
        }
        AppLabel {
            Layout.fillWidth: true
            text: root.editor.label || ""
            color: root.Theme.current.onSurfaceVariant
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.Theme.current.divider }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(fieldColumn.implicitHeight, 420)
            clip: true
            ColumnLayout {
                id: fieldColumn
                width: root.availableWidth
                spacing: 12
                Repeater {
                    model: root.editor.fields || []
                    delegate: ColumnLayout {
                        id: field
                        required property var modelData
                        readonly property string key: field.modelData.key
                        readonly property var stored: root.values[field.key]
                        Layout.fillWidth: true
                        spacing: 4
                        objectName: "box_input.param." + field.key

                        RowLayout {
                            Layout.fillWidth: true
                            visible: field.modelData.kind !== BoxInputKinds.SwitchField && field.modelData.kind !== BoxInputKinds.TextField
                                     && field.modelData.kind !== BoxInputKinds.NumberField
                            AppLabel {
                                Layout.fillWidth: true
                                font.weight: Font.Medium
                                color: root.Theme.current.onSurface
                                text: field.modelData.kind === BoxInputKinds.SliderField
                                      ? root.labelFor(field.key) + ": "
                                        + Math.round(typeof field.stored === "number" ? field.stored : field.modelData.min) + " s"
                                      : root.labelFor(field.key)
                            }
                            Label {
                                visible: field.modelData.kind === BoxInputKinds.EmptyField
                                         || (field.modelData.kind === BoxInputKinds.TeamsField && field.modelData.teams.length === 0)
                                text: qsTr("No tags available")
                                font.pixelSize: 12
                                color: root.Theme.current.onSurfaceVariant
                            }
                        }
                        Slider {
                            objectName: "box_input.param." + field.key + ".slider"
                            Layout.fillWidth: true
                            visible: field.modelData.kind === BoxInputKinds.SliderField
                            from: field.modelData.min !== undefined && field.modelData.min !== null ? field.modelData.min : 0
                            to: field.modelData.max !== undefined && field.modelData.max !== null ? field.modelData.max : 1
                            stepSize: 1
                            snapMode: Slider.SnapAlways
                            value: Math.max(from, Math.min(to, typeof field.stored === "number" ? field.stored : from))
                            onMoved: root.setValue(field.key, Math.round(value))
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            visible: field.modelData.kind === BoxInputKinds.SwitchField
                            AppLabel {
                                Layout.fillWidth: true
                                font.weight: Font.Medium
                                color: root.Theme.current.onSurface
                                text: root.labelFor(field.key)
                            }
                            AppSwitch {
                                objectName: "box_input.param." + field.key + ".switch"
                                checked: field.stored === true
                                onToggled: root.setValue(field.key, checked)
                            }
                        }
                        AppLabel {
                            visible: field.modelData.kind === BoxInputKinds.TextField || field.modelData.kind === BoxInputKinds.NumberField
                            text: root.labelFor(field.key)
                            font.pixelSize: 12
                            color: root.Theme.current.onSurfaceVariant
                        }
                        AppTextField {
                            objectName: "box_input.param." + field.key + ".field"
                            Layout.fillWidth: true
                            visible: field.modelData.kind === BoxInputKinds.TextField || field.modelData.kind === BoxInputKinds.NumberField
                            inputMethodHints: field.modelData.kind === BoxInputKinds.NumberField ? Qt.ImhDigitsOnly : Qt.ImhNone
                            text: field.stored === undefined || field.stored === null ? "" : String(field.stored)
                            onTextEdited: {
                                if (text.length === 0 && !field.modelData.required) {
                                    root.setValue(field.key, undefined);
                                } else if (field.modelData.kind === BoxInputKinds.NumberField && /^-?\d+$/.test(text)) {
                                    root.setValue(field.key, parseInt(text, 10));
                                } else {
                                    root.setValue(field.key, text);
                                }
                            }
                        }
                        Flow {
                            Layout.fillWidth: true
                            visible: field.modelData.kind === BoxInputKinds.ChipsField
                            spacing: 6
                            Repeater {
                                model: field.modelData.kind === BoxInputKinds.ChipsField ? field.modelData.options : []
                                delegate: Button {
                                    id: chip
                                    required property var modelData
                                    readonly property bool picked: field.modelData.multi
                                                                   ? root.selectedIn(field.key, chip.modelData.value)
                                                                   : String(field.stored) === chip.modelData.value
                                    objectName: "box_input.param." + field.key + ".chip." + chip.modelData.value
                                    checkable: false
                                    padding: 6
                                    onClicked: {
                                        if (field.modelData.multi)
                                            root.setValue(field.key, root.model.toggledValue(
                                                root.actionId, field.key, root.values, "",
                                                chip.modelData.value, !chip.picked));
                                        else
                                            root.setValue(field.key, chip.modelData.value);
                                    }
                                    background: Rectangle {
                                        radius: 8
                                        color: chip.picked ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                                                     root.Theme.current.primary.b, 0.18)
                                                           : "transparent"
                                        border.color: chip.picked ? root.Theme.current.primary : root.Theme.current.outline
                                    }
                                    contentItem: AppLabel {
                                        text: root.optionLabel(field.modelData, chip.modelData)
                                        color: root.Theme.current.onSurface
                                        font.pixelSize: 12
                                    }
                                }
                            }
                        }
                        Repeater {
                            model: field.modelData.kind === BoxInputKinds.TeamsField ? field.modelData.teams : []
                            delegate: ColumnLayout {
                                id: team
                                required property var modelData
                                property bool expanded: true
                                Layout.fillWidth: true
                                spacing: 4
                                ItemDelegate {
                                    objectName: "binding-entity-" + field.key + "-" + team.modelData.id
                                    Layout.fillWidth: true
                                    implicitHeight: 38
                                    onClicked: team.expanded = !team.expanded
                                    contentItem: RowLayout {
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 0
                                            AppLabel {
                                                text: team.modelData.name
                                                color: root.Theme.current.onSurface
                                            }
                                            AppLabel {
                                                visible: team.modelData.orgName !== ""
                                                text: team.modelData.orgName
                                                font.pixelSize: 11
                                                color: root.Theme.current.onSurfaceVariant
                                            }
                                        }
                                        MdiIcon {
                                            codePoint: team.expanded ? 0xF0143 : 0xF0140
                                            size: 16
                                            color: root.Theme.current.onSurfaceVariant
                                        }
                                    }
                                }
                                Label {
                                    visible: team.expanded && team.modelData.options.length === 0
                                    text: qsTr("No tags available")
                                    font.pixelSize: 12
                                    color: root.Theme.current.onSurfaceVariant
                                }
                                Flow {
                                    Layout.fillWidth: true
                                    visible: team.expanded
                                    spacing: 6
                                    Repeater {
                                        model: team.modelData.options
                                        delegate: Button {
                                            id: teamChip
                                            required property var modelData
                                            readonly property bool picked: root.teamSelected(field.key, team.modelData.id,
                                                                                             teamChip.modelData.value)
                                            objectName: "box_input.param." + field.key + "." + team.modelData.id
                                                        + ".chip." + teamChip.modelData.value
                                            padding: 6
                                            onClicked: root.setValue(field.key, root.model.toggledValue(
                                                root.actionId, field.key, root.values, team.modelData.id,
                                                teamChip.modelData.value, !teamChip.picked))
                                            background: Rectangle {
                                                radius: 8
                                                color: teamChip.picked ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                                                                 root.Theme.current.primary.b, 0.18)
                                                                       : "transparent"
                                                border.color: teamChip.picked ? root.Theme.current.primary : root.Theme.current.outline
                                            }
                                            contentItem: AppLabel {
                                                text: teamChip.modelData.label
                                                color: root.Theme.current.onSurface
                                                font.pixelSize: 12
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.Theme.current.divider }
        AppButton {
            objectName: "box_input.params_sheet.save"
            Layout.alignment: Qt.AlignRight
            text: qsTr("Save")
            onClicked: {
                root.model.bind(root.actionId, root.buttonKey, root.gesture, root.values);
                root.saved();
                root.close();
            }
        }
    }
}
