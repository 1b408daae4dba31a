pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One notice: icon, title and message, the action when it has one, and a close button. The
// colours follow the variant; a tap on the body acts only when the notice asks for it.
Item {
    id: root
    required property AppNoticeStackModel stack
    required property string noticeId
    required property string title
    required property string message
    required property int variant
    required property int icon
    required property string actionLabel
    required property bool hasAction
    required property string actionKey
    required property bool tappable

    objectName: "app-notice-" + root.noticeId
    implicitHeight: row.implicitHeight + 24

    readonly property color background: {
        switch (root.variant) {
        case 0: return root.Theme.current.noticeSuccess
        case 2: return root.Theme.current.noticeWarning
        case 3: return root.Theme.current.error
        default: return root.Theme.current.onSurface
        }
    }
    readonly property color foreground: {
        switch (root.variant) {
        case 0:
        case 2: return "white"
        case 3: return root.Theme.current.onError
        default: return root.Theme.current.surface
        }
    }

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.title.length > 0 ? root.title + ". " + root.message : root.message

    // A soft shadow under the card: Qt Quick 6.4 has no blur effect without extra modules.
    Repeater {
        model: 3
        Rectangle {
            required property int index
            anchors.fill: card
            anchors.margins: -(index + 1)
            anchors.topMargin: -(index + 1) + 3
            anchors.bottomMargin: -(index + 1) - 3
            radius: card.radius + index + 1
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(root.Theme.current.shadow.r, root.Theme.current.shadow.g, root.Theme.current.shadow.b,
                              0.14 - index * 0.04)
        }
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 14
        color: root.background
        border.width: 1
        border.color: Qt.rgba(root.foreground.r, root.foreground.g, root.foreground.b, 0.14)
        Behavior on color {
            ColorAnimation {
                duration: 200
            }
        }

        MouseArea {
            anchors.fill: parent
            enabled: root.tappable
            cursorShape: root.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: root.stack.activateTap(root.noticeId)
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.topMargin: 12
            anchors.rightMargin: 6
            anchors.bottomMargin: 12
            spacing: 0

            NoticeIconGlyph {
                visible: root.icon !== 0
                kind: root.icon
                color: root.foreground
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                Layout.rightMargin: 10
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 2

                AppLabel {
                    objectName: root.objectName + ".title"
                    visible: root.title.length > 0
                    Layout.fillWidth: true
                    text: root.title
                    // Set, not implied, so that a right-to-left layout aligns it to its start.
                    horizontalAlignment: Text.AlignLeft
                    color: root.foreground
                    font.weight: Font.Bold
                    wrapMode: Text.WordWrap
                }
                AppLabel {
                    objectName: root.objectName + ".message"
                    Layout.fillWidth: true
                    text: root.message
                    horizontalAlignment: Text.AlignLeft
                    color: root.foreground
                    opacity: 0.94
                    lineHeight: 1.3
                    wrapMode: Text.WordWrap
                }
                Button {
                    id: action
                    objectName: root.actionKey
                    visible: root.hasAction
                    flat: true
                    Layout.topMargin: 4
                    Layout.minimumHeight: 32
                    leftPadding: 8
                    rightPadding: 8
                    text: root.actionLabel
                    onClicked: root.stack.activateAction(root.noticeId)
                    contentItem: AppLabel {
                        text: action.text
                        color: root.foreground
                        font.weight: Font.DemiBold
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 8
                        color: Qt.rgba(root.foreground.r, root.foreground.g, root.foreground.b,
                                       action.down ? 0.24 : action.hovered ? 0.16 : 0.1)
                    }
                }
            }

            AbstractButton {
                id: close
                objectName: "app-notice-dismiss-" + root.noticeId
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                Layout.topMargin: -6
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Close")
                onClicked: root.stack.dismiss(root.noticeId)
                background: Rectangle {
                    radius: width / 2
                    color: Qt.rgba(root.foreground.r, root.foreground.g, root.foreground.b,
                                   close.down ? 0.2 : close.hovered ? 0.12 : 0)
                }
                contentItem: Canvas {
                    id: cross
                    property color stroke: root.foreground
                    onStrokeChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d");
                        ctx.reset();
                        const c = width / 2;
                        const r = 4.5;
                        ctx.strokeStyle = cross.stroke;
                        ctx.lineWidth = 1.8;
                        ctx.lineCap = "round";
                        ctx.beginPath();
                        ctx.moveTo(c - r, height / 2 - r);
                        ctx.lineTo(c + r, height / 2 + r);
                        ctx.moveTo(c + r, height / 2 - r);
                        ctx.lineTo(c - r, height / 2 + r);
                        ctx.stroke();
                    }
                }
            }
        }
    }
}
