import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The small capital heading over a group of rows on the box administration pages.
AppLabel {
    required property string heading

    Layout.fillWidth: true
    Layout.topMargin: 12
    text: heading.toUpperCase()
    font.pixelSize: 11
    font.weight: Font.DemiBold
    font.letterSpacing: 0.8
    color: Theme.current.onSurfaceVariant
}
