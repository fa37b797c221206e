import QtQuick
import "theme"

// One cell of the month picker: a day of the shown month, or blank. Days
// before tomorrow are shown but cannot be chosen.
Rectangle {
    id: cell

    property bool english
    property var info: ({})

    readonly property int day: info.day ? info.day : 0
    readonly property real dayMs: info.dayMs ? info.dayMs : 0
    readonly property bool isToday: info.today === true
    readonly property bool chosen: info.chosen === true

    signal picked(real dayMs)

    objectName: "dayCell"
    enabled: day > 0 && info.selectable === true
    width: 36
    height: 30
    radius: CardTheme.controlRadius
    color: chosen ? CardTheme.accentSoft : area.containsMouse ? CardTheme.peachHover : CardTheme.clear
    border.width: isToday ? 1 : 0
    border.color: CardTheme.accent

    Accessible.role: Accessible.Button
    Accessible.name: day > 0 ? new Date(dayMs).toLocaleDateString(Qt.locale(english ? "en_US" : "zh_CN"))
                             : ""
    Accessible.ignored: day === 0
    Accessible.onPressAction: if (cell.enabled) cell.picked(cell.dayMs)
    activeFocusOnTab: true
    Keys.onReturnPressed: cell.picked(cell.dayMs)
    Keys.onEnterPressed: cell.picked(cell.dayMs)
    Keys.onSpacePressed: cell.picked(cell.dayMs)

    CardText {
        anchors.centerIn: parent
        text: cell.day > 0 ? cell.day : ""
        font.pixelSize: CardTheme.textBody
        font.weight: cell.chosen ? CardTheme.strong : Font.Normal
        color: cell.chosen ? CardTheme.accentDeep : cell.enabled ? CardTheme.ink : CardTheme.disabledInk
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: cell.picked(cell.dayMs)
    }
    CardFocusRing { inset: 0; controlRadius: cell.radius }
}
