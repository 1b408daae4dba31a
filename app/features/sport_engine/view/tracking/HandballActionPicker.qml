pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.SportEngine
import Zavro.Shared

// What happened with a player: a shot by its outcome, a technical error or a 2-minute
// suspension. Every button records its event and closes the picker.
HandballSheet {
    id: root

    required property HandballCockpitModel cockpit
    property var player: null

    function shoot(outcome) {
        root.cockpit.recordShot(root.player.partyId, root.player.slotId, outcome);
        root.close();
    }
    function record(eventType) {
        root.cockpit.recordPlayerAction(eventType, root.player.partyId, root.player.slotId);
        root.close();
    }

    contentItem: ColumnLayout {
        spacing: 14
        AppLabel {
            Layout.fillWidth: true
            text: root.player ? qsTr("Record shot · %1 %2").arg(root.player.number).arg(root.player.name)
                              : ""
            elide: Text.ElideRight
            font.pixelSize: 18
            font.bold: true
            color: "white"
        }
        Flow {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: [
                    { outcome: "goal", text: qsTr("Goal") },
                    { outcome: "saved", text: qsTr("Saved") },
                    { outcome: "missed", text: qsTr("Missed") },
                    { outcome: "post", text: qsTr("Post") }
                ]
                delegate: HandballSheetButton {
                    required property var modelData
                    objectName: "sport_engine.handball_cockpit.shot_outcome." + modelData.outcome
                    tonal: true
                    text: modelData.text
                    onClicked: root.shoot(modelData.outcome)
                }
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 10
            HandballSheetButton {
                objectName: "sport_engine.handball_cockpit.action.TECH_ERROR"
                text: qsTr("Tech. error")
                onClicked: root.record("TECH_ERROR")
            }
            HandballSheetButton {
                objectName: "sport_engine.handball_cockpit.action.SUSPENSION_2MIN"
                text: qsTr("2-min")
                onClicked: root.record("SUSPENSION_2MIN")
            }
        }
    }
}
