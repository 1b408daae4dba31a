pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Box

// Warns when the box and this app do not fit together and offers the matching update; takes no
// room while they fit or nothing is known. The App's own update is the root view's to open.
Rectangle {
    id: root

    required property ZavroBoxBloc box
    readonly property bool appTooOld: root.box.compatibility === BoxKinds.AppTooOld
    readonly property bool recorderTooOld: root.box.compatibility === BoxKinds.RecorderTooOld

    signal appUpdateRequested()

    objectName: "box.compatibility.banner"
    visible: root.appTooOld || root.recorderTooOld
    implicitHeight: root.visible ? content.implicitHeight + 24 : 0
    color: root.Theme.current.errorContainer

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 4

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            BoxGlyph {
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                kind: "sync_problem"
                color: root.Theme.current.onErrorContainer
            }
            Label {
                objectName: "box.compatibility.message"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: root.Theme.current.onErrorContainer
                text: root.appTooOld
                      ? qsTr("This app version is too old for your Zavro Box. Please update the app.")
                      : qsTr("Your Zavro Box is outdated and needs to update before the app can fully control it.")
            }
        }
        Button {
            objectName: "box.compatibility.store_button"
            Layout.alignment: Qt.AlignRight
            visible: root.appTooOld
            flat: true
            text: qsTr("Update the app")
            palette.buttonText: root.Theme.current.onErrorContainer
            onClicked: root.appUpdateRequested()
        }
        Button {
            objectName: "box.compatibility.update_button"
            Layout.alignment: Qt.AlignRight
            visible: root.recorderTooOld && !root.box.updateRequested
            flat: true
            text: qsTr("Update now")
            palette.buttonText: root.Theme.current.onErrorContainer
            onClicked: root.box.requestUpdate()
        }
        Label {
            objectName: "box.compatibility.update_started"
            Layout.alignment: Qt.AlignRight
            visible: root.recorderTooOld && root.box.updateRequested
            font.italic: true
            color: root.Theme.current.onErrorContainer
            text: qsTr("Update started — your Zavro Box is updating…")
        }
    }
}
