pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Settings

// The highlighted card of an available release: its version, its notes cut after six lines and
// the button that starts the update. It takes no space otherwise.
Rectangle {
    id: root
    objectName: "settings.about.update_banner"

    required property AppUpdateCubit cubit

    signal updateRequested

    visible: root.cubit.loaded && root.cubit.available
    Layout.fillWidth: true
    Layout.leftMargin: 16
    Layout.rightMargin: 16
    Layout.topMargin: 8
    Layout.bottomMargin: 8
    implicitHeight: visible ? body.implicitHeight + 32 : 0
    radius: 12
    color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b,
                   root.Theme.current.dark ? 0.22 : 0.12)
    border.width: 1
    border.color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b, 0.5)

    ColumnLayout {
        id: body
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8
        RowLayout {
            spacing: 10
            MdiIcon {
                codePoint: 0xF06B0
                size: 22
                color: root.Theme.current.primary
            }
            Label {
                text: qsTr("Update available")
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
            }
        }
        AppLabel {
            Layout.fillWidth: true
            text: qsTr("Version %1 is ready to install.").arg(root.cubit.releaseVersion)
            font.pixelSize: 14
            color: root.Theme.current.onSurface
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            visible: root.cubit.notes.length > 0
            text: root.cubit.notes
            textFormat: Text.MarkdownText
            palette.link: root.Theme.current.primary
            font.pixelSize: 13
            color: root.Theme.current.onSurfaceVariant
            wrapMode: Text.WordWrap
            maximumLineCount: 6
            elide: Text.ElideRight
        }
        AppButton {
            objectName: "settings.about.update_banner_action"
            Layout.alignment: Qt.AlignRight
            text: qsTr("Update now")
            onClicked: root.updateRequested()
        }
    }
}
