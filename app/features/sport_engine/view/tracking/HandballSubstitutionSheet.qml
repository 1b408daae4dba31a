pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.SportEngine
import Zavro.Shared

// Fills a bench place: the operator types a number and a name, "Sub in" records them for the
// place. The fields start empty each time; closing the sheet otherwise records nothing.
HandballSheet {
    id: root

    required property HandballCockpitModel cockpit
    /// The bench cell the sheet was opened for.
    property var slot: null

    onAboutToShow: {
        numberField.text = "";
        nameField.text = "";
    }

    contentItem: ColumnLayout {
        spacing: 14
        AppLabel {
            objectName: "sport_engine.handball_cockpit.sub.title"
            Layout.fillWidth: true
            text: root.slot ? qsTr("Substitute · %1 %2 %3").arg(root.slot.position)
                                  .arg(root.slot.number).arg(root.slot.name)
                            : ""
            elide: Text.ElideRight
            font.pixelSize: 18
            font.bold: true
            color: "white"
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            HandballDarkField {
                id: numberField
                objectName: "sport_engine.handball_cockpit.sub.number_field"
                Layout.preferredWidth: 90
                placeholderText: qsTr("No.")
                inputMethodHints: Qt.ImhDigitsOnly
            }
            HandballDarkField {
                id: nameField
                objectName: "sport_engine.handball_cockpit.sub.name_field"
                Layout.fillWidth: true
                placeholderText: qsTr("Name")
            }
        }
        HandballSheetButton {
            objectName: "sport_engine.handball_cockpit.sub.confirm"
            Layout.alignment: Qt.AlignRight
            tonal: true
            text: qsTr("Sub in")
            onClicked: {
                root.cockpit.substitute(root.slot.partyId, root.slot.slotId, numberField.text,
                                        nameField.text);
                root.close();
            }
        }
    }
}
