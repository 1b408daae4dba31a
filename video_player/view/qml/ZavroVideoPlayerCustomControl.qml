import QtQml

// An extra button a host hands to the control overlay; the seek bar shows it right of its own.
// `delegate` is built with `model` (the overlay's PlayerControlModel) as a required property.
QtObject {
    property bool shown: true
    /// Whether it stays on a bar narrower than 200.
    property bool fitsCompactBar: false
    property Component delegate
}
