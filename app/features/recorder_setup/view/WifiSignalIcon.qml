import Zavro.Shared

// The Wi-Fi symbol of a signal level: full for excellent, then three, two and one bars.
MdiIcon {
    id: root

    /// 0 excellent, 1 good, 2 fair, 3 weak.
    property int level: 3

    size: 24
    codePoint: root.level === 0 ? 0xF0928 : root.level === 1 ? 0xF0925
             : root.level === 2 ? 0xF0922 : 0xF091F
}
