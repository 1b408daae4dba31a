pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// A settings row with a switch at its end: an optional icon, the title with an optional badge,
// the subtitle (title and subtitle wrap rather than being cut), and the switch. The row shows
// `value` as it is given and reports a change through `changedTo`; it keeps no value of its own.
// Its key is the switch's.
ItemDelegate {
    id: root

    required property string title
    property string subtitle
    property int codePoint: 0
    property bool value: false
    /// Text of a small badge after the title; none when empty.
    property string badge
    property string badgeKey
    property string switchKey
    property int subtitleSize: 13

    signal changedTo(bool value)

    Layout.fillWidth: true
    // The column decides the width; long subtitles wrap instead of widening the row.
    implicitWidth: 120
    leftPadding: 16
    rightPadding: 16
    topPadding: 12
    bottomPadding: 12
    hoverEnabled: true
    onClicked: root.changedTo(!root.value)

    background: Rectangle {
        radius: 10
        color: root.hovered ? Qt.rgba(root.Theme.current.onSurface.r, root.Theme.current.onSurface.g,
                                      root.Theme.current.onSurface.b, 0.05)
                            : "transparent"
    }
    contentItem: RowLayout {
        spacing: 16
        MdiIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            visible: root.codePoint > 0
            codePoint: root.codePoint
            size: 24
            color: root.Theme.current.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            // Grows from here to the room left beside the icon and the switch; the texts wrap.
            Layout.preferredWidth: 100
            spacing: 3
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppLabel {
                    Layout.fillWidth: root.badge.length === 0
                    text: root.title
                    font.pixelSize: 16
                    color: root.Theme.current.onSurface
                    // A long title wraps in a narrow panel instead of losing its end.
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
                Rectangle {
                    objectName: root.badgeKey
                    visible: root.badge.length > 0
                    implicitWidth: badgeLabel.implicitWidth + 12
                    implicitHeight: badgeLabel.implicitHeight + 4
                    radius: height / 2
                    color: Qt.rgba(root.Theme.current.tertiary.r, root.Theme.current.tertiary.g,
                                   root.Theme.current.tertiary.b, 0.18)
                    AppLabel {
                        id: badgeLabel
                        anchors.centerIn: parent
                        text: root.badge
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: root.Theme.current.tertiary
                    }
                }
                Item {
                    Layout.fillWidth: true
                    visible: root.badge.length > 0
                }
            }
            AppLabel {
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                text: root.subtitle
                font.pixelSize: root.subtitleSize
                color: root.Theme.current.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
        }
        AppSwitch {
            objectName: root.switchKey
            checked: root.value
            // The row's owner decides; the switch shows what it says.
            onToggled: {
                checked = Qt.binding(() => root.value);
                root.changedTo(!root.value);
            }
        }
    }
}
