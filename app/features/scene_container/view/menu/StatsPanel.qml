import QtQuick
import QtQuick.Controls
import Zavro

// The "Statistics" panel: per category the counts of the container's countable tags as bars
// against the largest; a rise keeps its row in place for a moment with a "+n" badge.
MenuScaffold {
    id: root

    required property ContainerStatsCubit stats

    objectName: "scene_container.menu.stats"
    title: qsTr("Statistics")

    BusyIndicator {
        anchors.centerIn: parent
        running: root.stats !== null && root.stats.status === "loading"
        visible: running
    }

    Column {
        visible: root.stats !== null && root.stats.emptyText.length > 0
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 10
        MdiIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: root.stats && root.stats.status === "failed" ? 0xF05D6 : 0xF0128
            size: 40
            color: root.theme.mutedIcon
        }
        Label {
            objectName: "scene_container.stats.info"
            width: parent.width
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: root.stats ? root.stats.emptyText : ""
            font.pixelSize: 12
            color: root.theme.onSurfaceVariant
        }
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: 8
        clip: true
        spacing: 4
        model: root.stats ? root.stats.rows : []
        ScrollBar.vertical: ScrollBar {}

        delegate: Loader {
            id: entry
            required property var modelData
            width: list.width
            sourceComponent: entry.modelData.type === "header" ? header : statRow

            Component {
                id: header
                Item {
                    width: entry.width
                    height: 28
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Rectangle {
                            visible: entry.modelData.color !== undefined
                            anchors.verticalCenter: parent.verticalCenter
                            width: 10
                            height: 10
                            radius: 5
                            color: entry.modelData.color ?? "transparent"
                        }
                        Label {
                            text: entry.modelData.label.toUpperCase()
                            font.pixelSize: 11
                            font.bold: true
                            font.letterSpacing: 0.8
                            color: root.theme.onSurfaceVariant
                        }
                    }
                    Label {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.total
                        font.pixelSize: 12
                        color: root.theme.onSurfaceVariant
                    }
                }
            }
            Component {
                id: statRow
                Rectangle {
                    readonly property bool lit: entry.modelData.delta !== undefined
                    objectName: "scene_container.stats.tag_row." + entry.modelData.tagId
                    width: entry.width
                    height: 32
                    radius: 6
                    clip: true
                    color: "transparent"
                    border.width: 1
                    border.color: lit ? root.theme.tertiary : "transparent"
                    Behavior on border.color {
                        ColorAnimation { duration: 250 }
                    }
                    Rectangle {
                        width: parent.width * Math.min(1, entry.modelData.fraction)
                        height: parent.height
                        radius: 6
                        color: Qt.rgba(root.theme.primary.r, root.theme.primary.g,
                                       root.theme.primary.b, 0.18)
                    }
                    Label {
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.right: badge.left
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.label
                        elide: Text.ElideRight
                        color: root.theme.onSurface
                    }
                    Rectangle {
                        id: badge
                        objectName: "scene_container.stats.delta." + entry.modelData.tagId
                        visible: parent.lit
                        anchors.right: count.left
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        width: visible ? deltaText.implicitWidth + 10 : 0
                        height: 18
                        radius: 9
                        color: Qt.rgba(root.theme.tertiary.r, root.theme.tertiary.g,
                                       root.theme.tertiary.b, 0.18)
                        Label {
                            id: deltaText
                            anchors.centerIn: parent
                            text: "+" + (entry.modelData.delta ?? 0)
                            font.pixelSize: 11
                            font.bold: true
                            color: root.theme.tertiary
                        }
                    }
                    Label {
                        id: count
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.count
                        font.bold: true
                        color: parent.lit ? root.theme.tertiary : root.theme.onSurface
                    }
                }
            }
        }

        footer: Label {
            width: list.width
            visible: text.length > 0
            topPadding: 8
            wrapMode: Text.WordWrap
            text: root.stats ? root.stats.footnote : ""
            font.pixelSize: 11
            color: root.theme.onSurfaceVariant
        }
    }
}
