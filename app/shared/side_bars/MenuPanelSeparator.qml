import QtQuick
import Zavro.Shared

// A horizontal rule 1 high in the separator colour.
Rectangle {

    implicitHeight: 1
    height: 1
    color: Theme.current.divider
}
