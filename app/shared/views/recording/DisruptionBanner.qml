pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One camera whose recording is disrupted: amber while the box retries, the error colours once
// it gave up; its sentence, then Retry and Stop where the banners offer them. Below 360 wide
// the buttons wrap under the sentence.
Rectangle {
    id: root

    required property RecordingDisruptionBanners banners
    required property var cameraId
    required property string bannerKey
    required property string retryKey
    required property string stopKey
    required property string bannerText
    required property bool failed
    required property bool showRetry
    required property bool showStop

    readonly property color foreground: root.failed ? root.Theme.current.onErrorContainer : "white"
    readonly property bool hasButtons: root.showRetry || root.showStop
    readonly property bool wide: root.width >= 360

    objectName: root.bannerKey
    implicitHeight: layout.implicitHeight + 16
    radius: 8
    color: root.failed ? root.Theme.current.errorContainer : root.Theme.current.noticeWarning

    GridLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 8
        anchors.leftMargin: 12
        columns: root.wide ? 2 : 1
        columnSpacing: 8
        rowSpacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            NoticeIconGlyph {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                implicitWidth: 18
                implicitHeight: 18
                // Error outline once the box gave up, circling arrows while it retries.
                kind: root.failed ? 10 : 12
                color: root.foreground
            }
            AppLabel {
                objectName: root.bannerKey + ".text"
                Layout.fillWidth: true
                text: root.bannerText
                color: root.foreground
                wrapMode: Text.Wrap
                // A session card is narrow: the countdown and the reason end the sentence and
                // must not be cut off.
                maximumLineCount: 5
                elide: Text.ElideRight
                font.pixelSize: 13
            }
        }
        Flow {
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            Layout.maximumWidth: root.wide ? implicitWidth : layout.width
            visible: root.hasButtons
            spacing: 4
            layoutDirection: Qt.RightToLeft

            Button {
                objectName: root.stopKey
                visible: root.showStop
                flat: true
                text: qsTr("Stop Recording")
                palette.buttonText: root.foreground
                onClicked: root.banners.stop(root.cameraId)
            }
            Button {
                objectName: root.retryKey
                visible: root.showRetry
                flat: true
                text: qsTr("Retry")
                palette.buttonText: root.foreground
                onClicked: root.banners.retry(root.cameraId)
            }
        }
    }
}
