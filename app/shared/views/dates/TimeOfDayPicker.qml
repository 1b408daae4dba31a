import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// Hour and minute, each on its own spin box, shown with two digits.
RowLayout {
    id: root

    property int hour: 0
    property int minute: 0
    /// Prefix of the element keys of the two boxes.
    property string keyPrefix: "shared.time_of_day"

    spacing: 8

    component TwoDigitBox: SpinBox {
        id: box
        editable: true
        wrap: true
        implicitWidth: 120
        font.pixelSize: 20
        palette.base: box.Theme.current.dark ? box.Theme.current.surfaceVariant : box.Theme.current.surface
        palette.text: box.Theme.current.onSurface
        palette.button: box.Theme.current.surfaceVariant
        palette.buttonText: box.Theme.current.onSurface
        palette.highlight: box.Theme.current.primary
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
        from: 0
        to: 23
        value: root.hour
        onValueModified: root.hour = value
    }
    Label {
        text: ":"
        font.pixelSize: 22
        font.bold: true
        color: root.Theme.current.onSurface
    }
    TwoDigitBox {
        objectName: root.keyPrefix + ".minute"
        from: 0
        to: 59
        value: root.minute
        onValueModified: root.minute = value
    }
}
