import QtQuick
import Zavro

// A horizontal rule 1 high in the separator colour.
Rectangle {
    required property AppTheme theme

    implicitHeight: 1
    height: 1
    color: theme.divider
}
