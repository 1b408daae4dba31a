pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RecorderStorage

// The cloud storage of the connected box: used and free hours, the quota, a grace period, who
// contributed hours, and the redemption of a storage code.
Rectangle {
    id: root

    required property RecorderStorageCubit cubit
    readonly property color accentColor: root.cubit.accent === RecorderStorageKinds.AccentError ? root.Theme.current.error
                                       : root.cubit.accent === RecorderStorageKinds.AccentAmber ? root.Theme.current.warning
                                       : root.Theme.current.primary

    objectName: "recorder_storage.card"
    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: root.Theme.current.surface
    border.color: root.Theme.current.cardBorder

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        RowLayout {
            spacing: 10
            Rectangle {
                implicitWidth: 32
                implicitHeight: 32
                radius: 8
                color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b, 0.14)
                MdiIcon {
                    anchors.centerIn: parent
                    codePoint: 0xF0163
                    size: 20
                    color: root.Theme.current.primary
                }
            }
            Label {
                text: qsTr("Cloud storage")
                color: root.Theme.current.onSurface
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: root.cubit.phase === RecorderStorageCubit.Loading
            running: visible
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: root.cubit.phase === RecorderStorageCubit.Unknown
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                MdiIcon {
                    codePoint: 0xF033A
                    size: 20
                    color: root.Theme.current.onSurfaceVariant
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("This recorder is not yet connected to cloud storage.")
                    wrapMode: Text.WordWrap
                    color: root.Theme.current.onSurface
                }
            }
            AppButton {
                objectName: "recorder_storage.pair_button"
                Layout.fillWidth: true
                implicitHeight: 48
                text: qsTr("Redeem storage code")
                onClicked: pairDialog.show()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: root.cubit.phase === RecorderStorageCubit.Error
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                MdiIcon {
                    codePoint: 0xF0028
                    size: 20
                    color: root.Theme.current.error
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Could not load storage information.")
                    wrapMode: Text.WordWrap
                    color: root.Theme.current.onSurface
                }
            }
            AppButton {
                objectName: "recorder_storage.retry_button"
                Layout.fillWidth: true
                implicitHeight: 48
                variant: AppButton.Outlined
                text: qsTr("Retry")
                onClicked: root.cubit.reload()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: root.cubit.phase === RecorderStorageCubit.Loaded
            spacing: 12

            Rectangle {
                objectName: "recorder-storage-grace-banner"
                Layout.fillWidth: true
                visible: root.cubit.graceEndsAt !== ""
                implicitHeight: graceRow.implicitHeight + 16
                radius: 10
                color: root.Theme.current.errorContainer
                RowLayout {
                    id: graceRow
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 8
                    MdiIcon {
                        codePoint: 0xF0026
                        size: 18
                        color: root.Theme.current.onErrorContainer
                    }
                    AppLabel {
                        Layout.fillWidth: true
                        text: qsTr("Grace period until %1").arg(root.cubit.graceEndsAt)
                        wrapMode: Text.WordWrap
                        color: root.Theme.current.onErrorContainer
                        font.pixelSize: 12
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: qsTr("Used")
                        color: root.Theme.current.onSurfaceVariant
                        font.pixelSize: 12
                    }
                    RowLayout {
                        spacing: 0
                        AppLabel {
                            objectName: "recorder_storage.used_text"
                            Layout.alignment: Qt.AlignBaseline
                            text: root.cubit.usedText
                            color: root.Theme.current.onSurface
                            font.pixelSize: 24
                            font.bold: true
                        }
                        AppLabel {
                            objectName: "recorder_storage.booked_text"
                            Layout.alignment: Qt.AlignBaseline
                            text: "  / " + root.cubit.bookedText
                            color: root.Theme.current.onSurfaceVariant
                            font.pixelSize: 14
                        }
                    }
                }
                Rectangle {
                    implicitWidth: percent.implicitWidth + 20
                    implicitHeight: percent.implicitHeight + 8
                    radius: height / 2
                    color: Qt.rgba(root.accentColor.r, root.accentColor.g, root.accentColor.b, 0.16)
                    AppLabel {
                        id: percent
                        objectName: "recorder_storage.percent_badge"
                        anchors.centerIn: parent
                        text: root.cubit.percentText
                        color: root.accentColor
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
            }
            Rectangle {
                objectName: "recorder_storage.bar"
                Layout.fillWidth: true
                implicitHeight: 10
                radius: 5
                color: Qt.rgba(root.Theme.current.surfaceVariant.r, root.Theme.current.surfaceVariant.g,
                               root.Theme.current.surfaceVariant.b, 0.5)
                border.color: root.Theme.current.cardBorder
                Rectangle {
                    width: parent.width * root.cubit.barFill
                    height: parent.height
                    radius: 5
                    color: root.accentColor
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                MdiIcon {
                    codePoint: root.cubit.overQuota ? 0xF0028 : 0xF05E0
                    size: 18
                    color: root.cubit.overQuota ? root.Theme.current.error : root.Theme.current.primary
                }
                AppLabel {
                    objectName: "recorder_storage.free_text"
                    Layout.fillWidth: true
                    text: qsTr("Free: %1").arg(root.cubit.freeText)
                    color: root.Theme.current.onSurface
                    font.pixelSize: 13
                }
                Rectangle {
                    objectName: "recorder-storage-overage-badge"
                    visible: root.cubit.overQuota
                    implicitWidth: overLabel.implicitWidth + 16
                    implicitHeight: overLabel.implicitHeight + 6
                    radius: height / 2
                    color: root.Theme.current.error
                    Label {
                        id: overLabel
                        anchors.centerIn: parent
                        text: qsTr("Over quota")
                        color: root.Theme.current.onError
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                visible: root.cubit.sources.count > 0
                implicitHeight: 1
                color: root.Theme.current.divider
            }
            Label {
                visible: root.cubit.sources.count > 0
                text: qsTr("Storage sources")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Repeater {
                model: root.cubit.sources
                RowLayout {
                    id: source
                    required property string initial
                    required property string name
                    required property string hoursText
                    Layout.fillWidth: true
                    spacing: 10
                    Rectangle {
                        implicitWidth: 28
                        implicitHeight: 28
                        radius: 14
                        color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b, 0.18)
                        AppLabel {
                            anchors.centerIn: parent
                            text: source.initial
                            color: root.Theme.current.primary
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                    AppLabel {
                        Layout.fillWidth: true
                        text: source.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: root.Theme.current.onSurface
                        font.pixelSize: 13
                    }
                    AppLabel {
                        text: source.hoursText
                        color: root.Theme.current.onSurfaceVariant
                        font.pixelSize: 13
                    }
                }
            }
            AppButton {
                objectName: "recorder_storage.add_more_button"
                Layout.fillWidth: true
                implicitHeight: 48
                variant: AppButton.Tonal
                text: qsTr("Redeem another code")
                onClicked: pairDialog.show()
            }
        }
    }

    RecorderPairDialog {
        id: pairDialog
        cubit: root.cubit
    }
}
