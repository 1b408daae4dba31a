import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Box

// What the connected box told of itself: its device id and software version.
ThemedDialog {
    id: root

    required property ZavroBoxBloc box

    objectName: "box.device_info.dialog"
    title: qsTr("Device Info")

    Column {
        spacing: 8
        width: parent ? parent.width : implicitWidth
        AppLabel {
            objectName: "box.device_info.node_id"
            text: qsTr("Device ID") + ": " + root.box.nodeId
            color: root.Theme.current.onSurface
            wrapMode: Text.WrapAnywhere
            width: parent.width
        }
        AppLabel {
            objectName: "box.device_info.version"
            text: qsTr("Software Version") + ": " + root.box.version
            color: root.Theme.current.onSurface
            width: parent.width
        }
    }

    acceptText: qsTr("OK")
    acceptKey: "box.device_info.ok_button"
}
