import QtQuick

// One glyph of the bundled icon font (version 7 code points), centred in a square.
Text {
    id: root

    /// The glyph's code point, e.g. 0xF0156 for "close".
    property int codePoint: 0
    property real size: 20

    width: root.size
    height: root.size
    font.family: iconFont.name
    font.pixelSize: root.size
    text: root.codePoint > 0 ? String.fromCodePoint(root.codePoint) : ""
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter

    FontLoader {
        id: iconFont
        source: "qrc:/fonts/materialdesignicons-webfont.ttf"
    }
}
