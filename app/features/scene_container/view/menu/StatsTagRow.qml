pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// One tag's row in the statistics: a bar of its count against the largest behind its label
// and count; while its count has just risen, the outline, a "+n" badge and the count light up.
Rectangle {
    id: root

    required property containerStatsRow entry
    readonly property bool lit: root.entry.risen

    objectName: "scene_container.stats.tag_row." + root.entry.tagId
    width: parent ? parent.width : 0
    height: 32
    radius: 6
    clip: true
    color: "transparent"
    border.width: 1
    border.color: root.lit ? root.Theme.current.tertiary : "transparent"
    Behavior on border.color {
        ColorAnimation { duration: 250 }
    }
    Rectangle {
        width: parent.width * Math.min(1, root.entry.fraction)
        height: parent.height
        radius: 6
        color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                       root.Theme.current.primary.b, 0.18)
    }
    AppLabel {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.right: badge.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: root.entry.label
        elide: Text.ElideRight
        color: root.Theme.current.onSurface
    }
    Rectangle {
        id: badge
        objectName: "scene_container.stats.delta." + root.entry.tagId
        visible: root.lit
        anchors.right: count.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? deltaText.implicitWidth + 10 : 0
        height: 18
        radius: 9
        color: Qt.rgba(root.Theme.current.tertiary.r, root.Theme.current.tertiary.g,
                       root.Theme.current.tertiary.b, 0.18)
        AppLabel {
            id: deltaText
            anchors.centerIn: parent
            text: "+" + root.entry.delta
            font.pixelSize: 11
            font.bold: true
            color: root.Theme.current.tertiary
        }
    }
    AppLabel {
        id: count
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.entry.count
        font.bold: true
        color: root.lit ? root.Theme.current.tertiary : root.Theme.current.onSurface
    }
}
