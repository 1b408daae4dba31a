import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// A team page's header as the entity pages will place it: the entity selector on the left, the
// account menus on the right (signed in, and signed out with a box connected).
ApplicationWindow {
    id: host

    required property bool dark
    required property EntitySelectorModel entities
    required property UserMenuController signedIn
    required property UserMenuController signedOut

    width: 900
    height: 620
    visible: true
    color: host.Theme.current.background
    palette.windowText: host.Theme.current.onSurface

    Theme.current: AppTheme {
        dark: host.dark
    }

    Rectangle {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: 60
        color: host.Theme.current.surface

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12

            EntitySelector {
                Layout.alignment: Qt.AlignVCenter
                model: host.entities
            }
            Item {
                Layout.fillWidth: true
            }
            UserMenu {
                objectName: "gallery.signed_out_menu"
                controller: host.signedOut
            }
            UserMenu {
                objectName: "gallery.signed_in_menu"
                controller: host.signedIn
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: host.Theme.current.divider
        }
    }
}
