import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// Asks whether the media of a live session should download automatically: `answered(true)` for
// Yes, `answered(false)` for No, `dismissed()` for Cancel or a tap outside.
ThemedDialog {
    id: root

    property string sessionName: ""
    property bool answeredOnce: false

    signal answered(bool download)
    signal dismissed()

    objectName: "entity.live_download_dialog"
    title: qsTr("Download session?")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: root.answeredOnce = false
    onClosed: {
        if (!root.answeredOnce)
            root.dismissed();
    }

    function answer(download) {
        root.answeredOnce = true;
        root.answered(download);
        root.close();
    }

    contentItem: AppLabel {
        objectName: "entity.live_download_dialog.body"
        text: qsTr("Do you want to automatically download media from the live session \"%1\"?").arg(root.sessionName)
        color: root.Theme.current.onSurface
        wrapMode: Text.WordWrap
    }
    footer: Item {
        implicitHeight: 72
        RowLayout {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            AppButton {
                objectName: "entity.live_download_dialog.cancel_button"
                variant: AppButton.Text
                text: qsTr("Cancel")
                onClicked: root.close()
            }
            AppButton {
                objectName: "entity.live_download_dialog.no_button"
                variant: AppButton.Tonal
                text: qsTr("No")
                onClicked: root.answer(false)
            }
            AppButton {
                objectName: "entity.live_download_dialog.yes_button"
                text: qsTr("Yes")
                onClicked: root.answer(true)
            }
        }
    }
}
