pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RecorderSetup

// The organisations that may use the box, all ticked at first, then "Connect box" or the code.
Item {
    id: root

    required property RecorderSetupBloc bloc

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        Label {
            text: qsTr("Connect teams")
            color: root.Theme.current.onSurface
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Pick the teams allowed to use this Zavro box. You can change this any time later.")
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 14
        }
        ListView {
            objectName: "recorder_setup.select_orgs.list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.bloc.orgs
            delegate: AppCheckBox {
                id: box
                required property string rowId
                required property string name
                required property bool selected
                objectName: "recorder_setup.select_orgs.checkbox." + box.rowId
                width: ListView.view.width
                topPadding: 10
                bottomPadding: 10
                text: box.name
                checked: box.selected
                enabled: !root.bloc.busy
                onToggled: root.bloc.toggleOrg(box.rowId)
            }
        }
        AppButton {
            objectName: "recorder_setup.select_orgs.submit"
            Layout.fillWidth: true
            text: qsTr("Connect box")
            enabled: root.bloc.canConnectBox
            busy: root.bloc.busy
            onClicked: root.bloc.confirmDirectPair()
        }
        AppButton {
            objectName: "recorder_setup.select_orgs.use_code_instead"
            Layout.fillWidth: true
            variant: AppButton.Outlined
            text: qsTr("Use a code instead")
            enabled: !root.bloc.busy
            onClicked: root.bloc.useCodeInstead()
        }
    }
}
