pragma ComponentBehavior: Bound
import QtQuick
import Zavro.Shared

// The disruption banners of one session, one per disrupted camera, 4 apart; empty without one.
Column {
    id: root

    required property RecordingDisruptionBanners banners

    spacing: 4
    visible: root.banners.count > 0

    Repeater {
        model: root.banners

        delegate: DisruptionBanner {
            width: root.width
            banners: root.banners
        }
    }
}
