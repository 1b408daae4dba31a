pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.MyProfile

// One team the user is linked to: shirt number (or a person), team, approval, club and position,
// an explanation while the coach has not approved, and the way to undo the link.
Rectangle {
    id: root

    required property string slotId
    required property string entityName
    required property string orgName
    required property string number
    required property string position
    required property int approvalState
    required property bool unlinking
    readonly property bool approved: root.approvalState === MyProfileKinds.Approved
    readonly property bool rejected: root.approvalState === MyProfileKinds.Rejected
    signal unlinkRequested(string slotId, string teamName)

    objectName: "my_profile.slot_tile." + root.slotId
    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: root.Theme.current.surface
    border.width: 1
    border.color: root.Theme.current.cardBorder

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignTop
                width: 48
                height: 48
                radius: 24
                color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b,
                               0.15)
                AppLabel {
                    anchors.centerIn: parent
                    visible: root.number.length > 0
                    text: root.number
                    color: root.Theme.current.primary
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
                MdiIcon {
                    anchors.centerIn: parent
                    visible: root.number.length === 0
                    codePoint: 0xF0004 // account
                    size: 26
                    color: root.Theme.current.primary
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                AppLabel {
                    objectName: "my_profile.slot_tile.title." + root.slotId
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: root.entityName.length > 0 ? root.entityName : "—"
                    color: root.Theme.current.onSurface
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                Row {
                    visible: !root.approved
                    spacing: 5
                    MdiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: root.rejected ? 0xF0376 /* minus-circle */
                                                 : 0xF051F /* timer-sand */
                        size: 15
                        color: root.rejected ? root.Theme.current.error : root.Theme.current.tertiary
                    }
                    Label {
                        objectName: "my_profile.slot_tile.badge." + root.slotId
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.rejected ? qsTr("Rejected") : qsTr("Waiting for approval")
                        color: root.rejected ? root.Theme.current.error : root.Theme.current.tertiary
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
                AppLabel {
                    Layout.fillWidth: true
                    visible: root.orgName.length > 0
                    elide: Text.ElideRight
                    text: root.orgName
                    color: root.Theme.current.onSurfaceVariant
                    font.pixelSize: 13
                }
                AppLabel {
                    objectName: "my_profile.slot_tile.position." + root.slotId
                    Layout.fillWidth: true
                    visible: root.position.length > 0
                    elide: Text.ElideRight
                    text: qsTr("Position") + ": " + root.position
                    color: root.Theme.current.onSurfaceVariant
                    font.pixelSize: 13
                }
            }
            AppButton {
                objectName: "my_profile.slot_tile.unlink_button." + root.slotId
                Layout.alignment: Qt.AlignTop
                variant: AppButton.Text
                textColor: root.Theme.current.error
                codePoint: 0xF0338 // link-off
                // The button's own width leaves no room for its icon.
                enabled: !root.unlinking
                busy: root.unlinking
                text: qsTr("Unlink")
                onClicked: root.unlinkRequested(root.slotId, root.entityName)
            }
        }

        Rectangle {
            Layout.fillWidth: true
            visible: !root.approved
            implicitHeight: explanation.implicitHeight + 20
            radius: 10
            readonly property color tint: root.rejected ? root.Theme.current.error : root.Theme.current.tertiary
            color: Qt.rgba(tint.r, tint.g, tint.b, 0.1)
            Label {
                id: explanation
                objectName: "my_profile.slot_tile.explanation." + root.slotId
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 10
                wrapMode: Text.WordWrap
                text: root.rejected
                      ? qsTr("Your coach rejected this entry. Talk to him if that was a mistake.")
                      : qsTr("Your coach still has to approve you. Your highlights from this team will appear automatically once he does.")
                color: root.Theme.current.onSurface
                font.pixelSize: 13
            }
        }
    }
}
