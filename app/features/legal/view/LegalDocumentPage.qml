pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Legal

// One legal text as the cloud serves it: a spinner while it loads, a retry when it could not,
// else the day it took effect and the Markdown body. Links go to the container, which opens
// only safe ones.
Item {
    id: root
    objectName: "legal.document.page"

    required property LegalDocumentCubit cubit
    property AppRouterController router: null

    Rectangle {
        anchors.fill: parent
        color: root.Theme.current.background
    }
    LegalPageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        z: 1
        router: root.router
        backKey: "legal.document.back_button"
        title: root.cubit.title
    }

    Item {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            objectName: "legal.document.loading"
            anchors.centerIn: parent
            visible: root.cubit.status === LegalDocumentCubit.Loading
            running: visible
        }

        ColumnLayout {
            objectName: "legal.document.error"
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 48)
            visible: root.cubit.status === LegalDocumentCubit.Error
            spacing: 16

            MdiIcon {
                Layout.alignment: Qt.AlignHCenter
                codePoint: 0xF0164
                size: 48
                color: root.Theme.current.error
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Could not load this document.")
                font.pixelSize: 15
                color: root.Theme.current.onSurface
            }
            AppButton {
                objectName: "legal.document.retry_button"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Try again")
                onClicked: root.cubit.load()
            }
        }

        Flickable {
            objectName: "legal.document.content"
            anchors.fill: parent
            visible: root.cubit.status === LegalDocumentCubit.Loaded
            contentWidth: width
            contentHeight: body.implicitHeight + 48
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                x: Math.max(24, (parent.width - width) / 2)
                y: 24
                width: Math.min(760, root.width - 48)
                spacing: 12

                AppLabel {
                    objectName: "legal.document.effective_from"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: root.cubit.effectiveText
                    font.pixelSize: 13
                    color: root.Theme.current.onSurfaceVariant
                }
                Text {
                    objectName: "legal.document.markdown"
                    Layout.fillWidth: true
                    textFormat: Text.RichText
                    // Read again whenever the state changes; the document only with it.
                    text: root.cubit.status === LegalDocumentCubit.Loaded ? root.cubit.bodyHtml(root.Theme.current.primary)
                                                         : ""
                    wrapMode: Text.WordWrap
                    font.pixelSize: 15
                    lineHeight: 1.2
                    color: root.Theme.current.onSurface
                    onLinkActivated: link => root.cubit.openLink(link)

                    HoverHandler {
                        cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor
                                                                   : Qt.ArrowCursor
                    }
                }
            }
        }
    }
}
