import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// Hour and minute, each on its own spin box, shown with two digits.
RowLayout {
    id: root

    required property AppTheme theme
    property int hour: 0
    property int minute: 0
    /// Prefix of the element keys of the two boxes.
    property string keyPrefix: "shared.time_of_day"

    spacing: 8

    component TwoDigitBox: SpinBox {
        id: box
        required property AppTheme theme
        editable: true
        wrap: true
        implicitWidth: 120
        font.pixelSize: 20
        palette.base: box.theme.dark ? box.theme.surfaceVariant : box.theme.surface
        palette.text: box.theme.onSurface
        palette.button: box.theme.surfaceVariant
        palette.buttonText: box.theme.onSurface
        palette.highlight: box.theme.primary
        textFromValue: function (value) {
            return value < 10 ? "0" + value : String(value);
        }
        valueFromText: function (text) {
            return parseInt(text, 10);
        }
        validator: IntValidator {
            bottom: box.from
            top: box.to
        }
    }

    TwoDigitBox {
        objectName: root.keyPrefix + ".hour"
        theme: root.theme
        from: 0
        to: 23
        value: root.hour
        onValueModified: root.hour = value
    }
    Label {
        text: ":"
        font.pixelSize: 22
        font.bold: true
        color: root.theme.onSurface
    }
    TwoDigitBox {
        objectName: root.keyPrefix + ".minute"
        theme: root.theme
        from: 0
        to: 59
        value: root.minute
        onValueModified: root.minute = value
    }
}
