pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Entity

// One session of a team's grid: its title on the colour of its type, its picture, the start
// time and the transfer indicators, with the LIVE and REC ribbons and the covered duration over
// it. Sessions outside the relevance window are shown in grey. A tap opens the workspace, a long
// press the actions sheet, a tap on the indicators the transfer status sheet.
ActionCard {
    id: root

    required property SessionCardModel card

    signal openRequested(string location)
    signal actionsRequested()
    signal transferStatusRequested()

    /// The picture could not be decoded although it was fetched.
    readonly property bool pictureBroken: picture.status === Image.Error
    readonly property url pitch: "qrc:/assets/soccer_field.svg"
    /// Without a picture of its own the card shows its sport's field; a picture that fails shows
    /// the football pitch.
    readonly property bool showsPitch: root.card.pictureFailed || root.pictureBroken
                                       || String(root.card.sportPicture).length === 0
    readonly property url defaultPicture: root.showsPitch ? root.pitch : root.card.sportPicture

    objectName: "entity.grid.session_card." + root.card.sessionId
    longPressEnabled: root.card.longPressEnabled
    onTapped: root.openRequested(root.card.workspaceLocation)
    onLongPressed: root.actionsRequested()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(30, title.implicitHeight + 8)
            color: root.card.bandColor.valid ? root.card.bandColor : root.Theme.current.surfaceVariant
            AppLabel {
                id: title
                objectName: "entity.session_card.title"
                anchors.fill: parent
                anchors.margins: 4
                // The LIVE and REC ribbons cross the band's corners: the title keeps clear of them.
                anchors.leftMargin: root.card.live.live ? 72 : 4
                anchors.rightMargin: root.card.recording.live ? 72 : 4
                text: root.card.title
                color: root.card.titleColor.valid ? root.card.titleColor : root.Theme.current.onSurface
                font.bold: true
                font.pixelSize: 13
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Rectangle {
            id: pictureArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: root.Theme.current.surface
            clip: true
            Image {
                id: picture
                objectName: "entity.session_card.picture"
                anchors.fill: parent
                visible: root.card.relevant && !root.card.showsDefaultPicture && !root.pictureBroken
                source: root.card.pictureSource
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: false
                sourceSize.height: {
                    const h = root.card.decodeHeight(pictureArea.height, Screen.devicePixelRatio);
                    return h > 0 ? h : undefined;
                }
            }
            Image {
                objectName: "entity.session_card.default_picture"
                anchors.fill: parent
                visible: root.card.relevant && (root.card.showsDefaultPicture || root.pictureBroken)
                source: root.defaultPicture
                fillMode: Image.PreserveAspectCrop
                cache: false
                // The pitch is a drawing, rendered at the area's size; a sport's field is a
                // picture that is cropped as it is.
                sourceSize.width: root.showsPitch ? Math.max(1, pictureArea.width) : 0
                sourceSize.height: root.showsPitch ? Math.max(1, pictureArea.height) : 0
            }
            // Outside the relevance window the picture, whichever it is, shows in grey.
            SessionCardPicture {
                objectName: "entity.session_card.grey_picture"
                anchors.fill: parent
                visible: !root.card.relevant
                source: !root.card.relevant
                        ? (root.card.showsDefaultPicture ? root.defaultPicture : root.card.pictureSource)
                        : ""
                fallback: root.pitch
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 23
            AppLabel {
                anchors.left: parent.left
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: transferButton.left
                text: root.card.startText
                color: root.Theme.current.onSurface
                font.pixelSize: 11
                elide: Text.ElideRight
            }
            MouseArea {
                id: transferButton
                objectName: "entity.session_card.transfer_status_button." + root.card.sessionId
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: Math.max(36, indicators.width + 12)
                onClicked: root.transferStatusRequested()
                SessionTransferIndicators {
                    id: indicators
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    transfer: root.card.transfer
                }
            }
        }
    }

    LiveBanner {
        live: root.card.live
    }
    RecordingBanner {
        recording: root.card.recording
    }
    // One banner per camera whose recording of the session restarts or failed to.
    Repeater {
        model: root.card.disruptions !== null ? 1 : 0
        DisruptionBannerStack {
            x: 4
            y: 34
            width: root.width - 8
            banners: root.card.disruptions
        }
    }
    Rectangle {
        objectName: "entity.session_card.covered_duration"
        visible: root.card.badgeText.length > 0
        x: 4
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 27
        width: badge.implicitWidth + 12
        height: badge.implicitHeight + 4
        radius: 8
        color: Qt.rgba(root.Theme.current.surface.r, root.Theme.current.surface.g, root.Theme.current.surface.b, 0.85)
        AppLabel {
            id: badge
            anchors.centerIn: parent
            text: root.card.badgeText
            color: root.Theme.current.onSurface
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
