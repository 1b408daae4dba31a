import QtQuick
import QtQuick.Layouts
import Zavro.Shared

// The thin line between two sections of a settings page.
Rectangle {
    id: root


    Layout.fillWidth: true
    Layout.topMargin: 8
    Layout.bottomMargin: 8
    Layout.leftMargin: 16
    Layout.rightMargin: 16
    implicitHeight: 1
    color: root.Theme.current.divider
}
