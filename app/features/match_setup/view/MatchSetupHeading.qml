import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// A section heading of the match set-up: small, upper case, muted.
Label {
    id: root


    Layout.fillWidth: true
    Layout.leftMargin: 20
    Layout.topMargin: 16
    Layout.bottomMargin: 2
    font.pixelSize: 12
    font.weight: Font.DemiBold
    font.letterSpacing: 0.8
    font.capitalization: Font.AllUppercase
    color: root.Theme.current.onSurfaceVariant
}
