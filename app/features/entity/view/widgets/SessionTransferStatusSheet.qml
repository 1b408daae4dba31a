import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Entity

// How far one session is uploaded to the cloud and downloaded to this device, live while open.
EntityBottomSheet {
    id: root

    property SessionTransferModel model: null
    // What the sections show while no session is given: their empty rows.
    property transferBlockFigure emptyBlock

    objectName: "entity.transfer_status_sheet"
    leftPadding: 24
    rightPadding: 24

    contentItem: ColumnLayout {
        spacing: 20

        Label {
            Layout.fillWidth: true
            text: qsTr("Transfer status")
            color: root.Theme.current.onSurface
            font.pixelSize: 22
        }
        TransferStatusBlock {
            objectName: "entity.transfer_status_sheet.upload"
            Layout.fillWidth: true
            title: qsTr("Upload to the cloud")
            block: root.model ? root.model.uploadBlock : root.emptyBlock
            emptyCodePoint: 0xF0163 // cloud-outline
            emptyText: qsTr("No upload for this session")
        }
        TransferStatusBlock {
            objectName: "entity.transfer_status_sheet.download"
            Layout.fillWidth: true
            title: qsTr("Download to this device")
            block: root.model ? root.model.downloadBlock : root.emptyBlock
            emptyCodePoint: 0xF0B8F // download-outline
            emptyText: qsTr("No download for this session")
        }
    }
}
