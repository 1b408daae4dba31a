import QtQuick
import Zavro.Shared

// "LIVE" across the top-left corner while the session is live by its schedule.
CornerRibbon {
    required property LiveFlag live

    objectName: "shared.recording.live_banner"
    visible: live.live
    text: qsTr("LIVE")
    color: Theme.current.liveBanner
}
