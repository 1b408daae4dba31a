pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Settings

// How much room the app's offline data takes and may take: the usage with its bar, the parts,
// the free space, the cap slider and the policy when the cap is reached. It refreshes when it
// opens and every 5 s while it is shown.
ColumnLayout {
    id: root
    objectName: "settings.storage_budget"

    required property StorageBudgetCubit cubit
    required property SettingsController settings

    // The value under the user's finger while the slider is dragged.
    property bool dragging: false
    property real dragValue: 0
    // Read again whenever a new budget arrives (its free space moves the maximum).
    readonly property var slider: (root.cubit.freeText, root.cubit.usedText,
                                   root.cubit.slider(root.settings.storageBudgetGb, root.dragging,
                                                     root.dragValue))

    Layout.fillWidth: true
    spacing: 0
    Component.onCompleted: root.cubit.open()
    Component.onDestruction: root.cubit.pause()

    SettingsCard {
        title: qsTr("Storage")

        RowLayout {
            objectName: "settings.storage_budget.checking"
            visible: !root.cubit.loaded
            spacing: 10
            BusyIndicator {
                visible: !root.cubit.failed
                running: visible
                implicitWidth: 20
                implicitHeight: 20
                palette.dark: root.Theme.current.primary
                palette.text: root.Theme.current.primary
            }
            Label {
                text: qsTr("Checking storage…")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 14
            }
        }

        ColumnLayout {
            visible: root.cubit.loaded
            Layout.fillWidth: true
            spacing: 10

            AppLabel {
                objectName: "settings.storage_budget.usage"
                Layout.fillWidth: true
                text: root.cubit.capText.length > 0
                      ? qsTr("%1 of %2 used").arg(root.cubit.usedText).arg(root.cubit.capText)
                      : qsTr("%1 used").arg(root.cubit.usedText)
                font.pixelSize: 16
                font.weight: Font.Medium
                color: root.Theme.current.onSurface
            }
            // A plain bar: the Controls progress bar leaks a texture in the view tests.
            Rectangle {
                objectName: "settings.storage_budget.bar"
                visible: root.cubit.hasCap
                Layout.fillWidth: true
                implicitHeight: 8
                radius: 4
                color: root.Theme.current.background
                Rectangle {
                    width: parent.width * root.cubit.fraction
                    height: parent.height
                    radius: 4
                    color: root.cubit.overCap ? root.Theme.current.error : root.Theme.current.primary
                }
            }
            Label {
                objectName: "settings.storage_budget.over_limit"
                visible: root.cubit.overCap
                Layout.fillWidth: true
                text: qsTr("You're over the limit — clean up sessions or raise the cap.")
                font.pixelSize: 12
                color: root.Theme.current.error
                wrapMode: Text.WordWrap
            }
            GridLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                columns: 2
                rowSpacing: 4
                columnSpacing: 12
                Repeater {
                    model: [qsTr("Videos"), root.cubit.downloadsText, qsTr("Database"),
                        root.cubit.databaseText, qsTr("Cache"), root.cubit.cacheText,
                        qsTr("Logs"), root.cubit.logsText]
                    AppLabel {
                        required property string modelData
                        required property int index
                        Layout.fillWidth: index % 2 === 0
                        horizontalAlignment: index % 2 === 0 ? Text.AlignLeft : Text.AlignRight
                        text: modelData
                        font.pixelSize: 13
                        color: index % 2 === 0 ? root.Theme.current.onSurfaceVariant : root.Theme.current.onSurface
                    }
                }
            }
            AppLabel {
                objectName: "settings.storage_budget.free"
                Layout.fillWidth: true
                text: root.cubit.freeText.length > 0
                      ? qsTr("Free on device: %1").arg(root.cubit.freeText)
                      : qsTr("Free on device: unknown")
                font.pixelSize: 13
                color: root.Theme.current.onSurfaceVariant
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 4
                implicitHeight: 1
                color: root.Theme.current.divider
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Storage limit")
                    font.pixelSize: 14
                    color: root.Theme.current.onSurface
                }
                AppLabel {
                    objectName: "settings.storage_budget.slider_value"
                    text: Math.round(root.slider.value) + " GB"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: root.Theme.current.onSurface
                }
            }
            Slider {
                id: capSlider
                objectName: "settings.storage_budget.slider"
                Layout.fillWidth: true
                from: 2
                to: root.slider.maximum
                stepSize: root.slider.divisions > 0
                          ? (root.slider.maximum - 2) / root.slider.divisions : 1
                snapMode: Slider.SnapAlways
                value: root.slider.value
                function commit() {
                    root.settings.setStorageBudgetGb(Math.round(root.dragValue));
                    root.dragging = false;
                }
                onMoved: {
                    root.dragValue = capSlider.value;
                    root.dragging = true;
                    // A step by the keys ends at once; a drag ends when it is released.
                    if (!pressed)
                        commit();
                }
                onPressedChanged: {
                    if (!pressed && root.dragging)
                        commit();
                }
                ToolTip {
                    parent: capSlider.handle
                    visible: capSlider.pressed
                    text: Math.round(root.slider.value) + " GB"
                }
                background: Rectangle {
                    x: capSlider.leftPadding
                    y: capSlider.topPadding + capSlider.availableHeight / 2 - height / 2
                    width: capSlider.availableWidth
                    height: 4
                    radius: 2
                    color: root.Theme.current.background
                    Rectangle {
                        width: capSlider.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: root.Theme.current.primary
                    }
                }
                handle: Rectangle {
                    x: capSlider.leftPadding + capSlider.visualPosition
                       * (capSlider.availableWidth - width)
                    y: capSlider.topPadding + capSlider.availableHeight / 2 - height / 2
                    width: 18
                    height: 18
                    radius: 9
                    color: root.Theme.current.primary
                    border.width: 2
                    border.color: root.Theme.current.surface
                }
            }
            Label {
                text: qsTr("At least 2 GB")
                font.pixelSize: 12
                color: root.Theme.current.onSurfaceVariant
            }

            Label {
                Layout.topMargin: 6
                text: qsTr("When limit is reached")
                font.pixelSize: 14
                color: root.Theme.current.onSurface
            }
            Repeater {
                model: [{
                        "policy": "askUser",
                        "label": qsTr("Ask me")
                    }, {
                        "policy": "evictOldest",
                        "label": qsTr("Auto-delete oldest sessions")
                    }]
                RadioButton {
                    id: option
                    required property var modelData
                    objectName: "settings.storage_budget.policy." + modelData.policy
                    Layout.fillWidth: true
                    checked: root.cubit.policy === modelData.policy
                    text: modelData.label
                    padding: 6
                    onClicked: {
                        checked = Qt.binding(() => root.cubit.policy === option.modelData.policy);
                        root.settings.chooseStorageFullPolicy(option.modelData.policy);
                    }
                    indicator: Rectangle {
                        x: option.leftPadding
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        radius: 10
                        color: "transparent"
                        border.width: 2
                        border.color: option.checked ? root.Theme.current.primary : root.Theme.current.onSurfaceVariant
                        Rectangle {
                            anchors.centerIn: parent
                            width: 10
                            height: 10
                            radius: 5
                            color: root.Theme.current.primary
                            visible: option.checked
                        }
                    }
                    contentItem: AppLabel {
                        leftPadding: option.indicator.width + 12
                        text: option.text
                        font.pixelSize: 14
                        color: root.Theme.current.onSurface
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 8
                        color: option.hovered ? Qt.rgba(root.Theme.current.onSurface.r, root.Theme.current.onSurface.g,
                                                        root.Theme.current.onSurface.b, 0.06)
                                              : "transparent"
                    }
                }
            }
        }
    }
}
