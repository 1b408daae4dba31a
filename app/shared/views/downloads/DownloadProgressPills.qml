pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared

// The bytes pill (once anything is downloaded) and the duration pill of a session's download,
// wrapping onto further lines when narrow.
Flow {
    id: root

    // Null while the download's dialog model is being torn down: the pills then show nothing.
    required property DownloadProgressPillsPresenter pills

    objectName: "shared.download_pills"
    spacing: 6

    Repeater {
        // Qt 6.4's linter takes the list for a QVariantList, which has no filter.
        model: root.pills ? [root.pills.bytesText, root.pills.durationText].filter(text => text !== "") : [] // qmllint disable type

        delegate: Rectangle {
            id: pill

            required property string modelData
            required property int index

            objectName: "shared.download_pills.pill." + pill.index
            implicitWidth: row.implicitWidth + 16
            implicitHeight: 22
            radius: height / 2
            color: root.pills ? root.pills.background : "transparent"

            Row {
                id: row
                anchors.centerIn: parent
                spacing: 6

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: root.pills ? root.pills.dot : "transparent"
                }
                AppLabel {
                    objectName: pill.objectName + ".text"
                    text: pill.modelData
                    color: root.pills ? root.pills.foreground : "transparent"
                    font.pixelSize: 12
                }
            }
        }
    }
}
