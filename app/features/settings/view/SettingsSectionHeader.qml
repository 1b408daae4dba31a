import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The label over a group of settings rows, in the primary colour.
Label {
    id: root


    Layout.fillWidth: true
    Layout.topMargin: 8
    Layout.bottomMargin: 4
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 4
    font.pixelSize: 13
    font.weight: Font.DemiBold
    font.letterSpacing: 0.4
    color: root.Theme.current.primary
    elide: Text.ElideRight
}
