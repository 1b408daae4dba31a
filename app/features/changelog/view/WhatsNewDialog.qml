pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Changelog

// The release notes of the running version, once after an update: a sparkle, "New in Zavro"
// with the version, the notes in the UI language and one button. Closing it in any way counts
// as shown.
ThemedDialog {
    id: root
    objectName: "changelog.dialog"

    required property WhatsNewDialogModel dialog
    /// The UI language: "de" shows the German notes, anything else the English ones.
    required property string language


    width: Math.min(560 + 48, Overlay.overlay ? Overlay.overlay.width - 48 : 608)
    closePolicy: Popup.CloseOnEscape
    title: ""
    onClosed: root.dialog.close()

    Connections {
        target: root.dialog
        function onChanged() {
            if (root.dialog.shown && !root.visible)
                root.open();
            else if (!root.dialog.shown && root.visible)
                root.close();
        }
    }
    Component.onCompleted: if (root.dialog.shown) root.open()

    contentItem: ColumnLayout {
        spacing: 14
        MdiIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            codePoint: 0xF0674
            size: 40
            color: root.Theme.current.primary
        }
        AppLabel {
            objectName: "changelog.dialog.title"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("New in Zavro %1").arg(root.dialog.version)
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: root.Theme.current.onSurface
            wrapMode: Text.WordWrap
        }
        Flickable {
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.preferredHeight: Math.min(body.implicitHeight,
                                             (root.parent ? root.parent.height : 600) * 0.62 - 160)
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Label {
                id: body
                objectName: "changelog.dialog.body"
                width: parent.width
                text: root.language === "de" ? root.dialog.bodyDe : root.dialog.bodyEn
                textFormat: Text.MarkdownText
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                lineHeight: 1.2
                color: root.Theme.current.onSurface
                linkColor: root.Theme.current.primary
                palette.link: root.Theme.current.primary
                onLinkActivated: link => root.dialog.openLink(link)
            }
        }
        AppLabel {
            objectName: "changelog.dialog.link_error"
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            visible: root.dialog.linkError.length > 0
            text: root.dialog.linkError
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: root.Theme.current.error
        }
    }
    footer: Item {
        implicitHeight: 76
        AppButton {
            objectName: "changelog.dialog.close_button"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Let’s go")
            onClicked: root.close()
        }
    }
}
