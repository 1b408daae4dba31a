pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RecorderSetup

// The router's scan: one row per network with its signal, its name and a lock when it is
// encrypted; a tap chooses it.
Item {
    id: root

    required property RecorderSetupBloc bloc

    function levelLabel(level: int): string {
        return level === 0 ? qsTr("Excellent") : level === 1 ? qsTr("Good")
             : level === 2 ? qsTr("Fair") : qsTr("Weak");
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        Label {
            text: qsTr("Choose wifi network")
            color: root.Theme.current.onSurface
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 4
            model: root.bloc.networks
            delegate: ItemDelegate {
                id: row
                required property string ssid
                required property int level
                required property bool encrypted
                objectName: "recorder_setup.wifi_picker.tile." + row.ssid
                width: ListView.view.width
                height: 60
                background: Rectangle {
                    radius: 10
                    color: row.pressed || row.hovered ? root.Theme.current.surfaceVariant : root.Theme.current.surface
                }
                contentItem: RowLayout {
                    spacing: 14
                    WifiSignalIcon {
                        level: row.level
                        color: root.Theme.current.primary
                    }
                    Column {
                        Layout.fillWidth: true
                        AppLabel {
                            text: row.ssid
                            color: root.Theme.current.onSurface
                            font.pixelSize: 16
                        }
                        AppLabel {
                            text: "Signal: " + root.levelLabel(row.level)
                            color: root.Theme.current.onSurfaceVariant
                            font.pixelSize: 13
                        }
                    }
                    MdiIcon {
                        visible: row.encrypted
                        codePoint: 0xF033E
                        size: 18
                        color: root.Theme.current.onSurfaceVariant
                    }
                }
                onClicked: root.bloc.selectNetwork(row.ssid)
            }
        }
    }
}
