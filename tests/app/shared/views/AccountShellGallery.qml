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
    color: host.theme.background
    palette.windowText: host.theme.onSurface

    readonly property AppTheme theme: AppTheme {
        dark: host.dark
    }

    Rectangle {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: 60
        color: host.theme.surface

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12

            EntitySelector {
                Layout.alignment: Qt.AlignVCenter
                model: host.entities
                theme: host.theme
            }
            Item {
                Layout.fillWidth: true
            }
            UserMenu {
                objectName: "gallery.signed_out_menu"
                controller: host.signedOut
                theme: host.theme
            }
            UserMenu {
                objectName: "gallery.signed_in_menu"
                controller: host.signedIn
                theme: host.theme
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: host.theme.divider
        }
    }
}
