pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.MatchSetup

// The match set-up before kick-off: the texts the sport asks for, the starting line-up and its
// bench picked from the team's roster, and "Start match", which records the line-up and hands
// over to live tagging.
Rectangle {
    id: root

    required property MatchSetupLauncher launcher

    objectName: "match_setup.screen"
    color: root.Theme.current.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Title bar.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Label {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 20
                text: qsTr("Lineup")
                font.pixelSize: 20
                font.bold: true
                color: root.Theme.current.onSurface
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: root.Theme.current.divider
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: root.launcher.loadingRoster
                running: visible
            }

            ScrollView {
                id: scroll
                anchors.fill: parent
                visible: !root.launcher.loadingRoster
                contentWidth: availableWidth
                clip: true

                ColumnLayout {
                    width: Math.min(scroll.availableWidth, 720)
                    x: Math.max(0, (scroll.availableWidth - width) / 2)
                    spacing: 8

                    Item {
                        Layout.preferredHeight: 12
                    }
                    Repeater {
                        model: root.launcher.textFields
                        delegate: ColumnLayout {
                            id: textEntry
                            required property string rowId
                            required property string label
                            required property string text
                            required property string key
                            Layout.fillWidth: true
                            Layout.leftMargin: 20
                            Layout.rightMargin: 20
                            spacing: 4
                            AppLabel {
                                text: textEntry.label
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: root.Theme.current.onSurfaceVariant
                            }
                            AppTextField {
                                objectName: textEntry.key
                                Layout.fillWidth: true
                                text: textEntry.text
                                onTextChanged: root.launcher.setText(textEntry.rowId, text)
                            }
                        }
                    }

                    MatchSetupHeading {
                        visible: root.launcher.hasLineup
                        text: qsTr("Starting lineup")
                    }
                    Repeater {
                        model: root.launcher.startingSlots
                        delegate: MatchSetupSlotTile {
                            Layout.fillWidth: true
                            Layout.leftMargin: 20
                            Layout.rightMargin: 20
                            launcher: root.launcher
                        }
                    }
                    MatchSetupHeading {
                        visible: root.launcher.hasLineup && root.launcher.hasBench
                        text: qsTr("Bench")
                    }
                    Repeater {
                        model: root.launcher.benchSlots
                        delegate: MatchSetupSlotTile {
                            Layout.fillWidth: true
                            Layout.leftMargin: 20
                            Layout.rightMargin: 20
                            launcher: root.launcher
                        }
                    }
                    Item {
                        Layout.preferredHeight: 16
                    }
                }
            }
        }

        // The start button above the bottom edge; notices keep clear of it.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 76
            Rectangle {
                anchors.top: parent.top
                width: parent.width
                height: 1
                color: root.Theme.current.divider
            }
            AppButton {
                objectName: "match_setup.start_button"
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 420)
                height: 48
                text: qsTr("Start match")
                busy: root.launcher.submitting
                enabled: !root.launcher.submitting
                onClicked: root.launcher.start()
            }
            AppNoticeInsetReservation {
                anchors.fill: parent
                edge: AppNoticeInsetReservation.Bottom
            }
        }
    }
}
