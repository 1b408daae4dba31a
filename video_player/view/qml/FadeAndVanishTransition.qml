import QtQuick

// Shows its children, fading them in over 100 ms; when hidden, fades them out over 100 ms and only
// then takes them out of layout and hit testing, so a fade-out always plays before they vanish.
Item {
    id: root

    property bool shown: true
    property bool keepShown: true

    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
    opacity: root.shown ? 1 : 0
    visible: root.shown || root.keepShown
    onShownChanged: root.keepShown = true
    onOpacityChanged: {
        // The vanish runs after the animation's own step, never inside it. (Qt 6.4's linter takes
        // Qt.callLater for a property that may not be a method.)
        if (!root.shown && root.opacity === 0)
            Qt.callLater(root.vanish) // qmllint disable type
    }

    function vanish() {
        if (!root.shown && root.opacity === 0)
            root.keepShown = false
    }

    Behavior on opacity {
        NumberAnimation { duration: 100 }
    }
}
