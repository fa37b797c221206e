pragma Singleton
import QtQuick

// The card's look in one place: colours, radii and type. The warm brown and
// the accent come back at many strengths; each strength is named by its use.
QtObject {
    // ---- Colours ----
    readonly property color accent: "#FF7156"
    readonly property color accentDeep: "#E2543C"
    readonly property color accentSoft: "#FFE9E2"
    readonly property color ink: "#2E2523"
    readonly property color ink2: "#6B5D57"
    readonly property color ink3: "#A39289"
    readonly property color stepInk: "#3A302C"
    readonly property color iconGrey: "#8C7B72"
    readonly property color glyphGrey: "#9C8B83"
    readonly property color placeholder: "#AEA09A"
    readonly property color composerPlaceholder: "#B5A69F"
    readonly property color disabledInk: "#CFC3BC"
    readonly property color firedInk: "#8A817C"
    readonly property color paper: "#FFFAF7"
    readonly property color white: "white"
    readonly property color clear: "transparent"
    readonly property var palette: ["#FF7156", "#7C9BE8", "#67BFA0", "#EFB057", "#B98ADF", "#E4809E"]
    // The list colour a new list and a row without one start from.
    readonly property string firstListColor: "#FF7156"

    // Warm washes behind hovered, chosen and highlighted things.
    readonly property color peachHover: "#FFF1EB"
    readonly property color peachFill: "#FFF7F2"
    readonly property color peachButtonHover: "#FFF4EF"
    readonly property color peachDialogHover: "#FFF8F4"
    readonly property color peachPlanHover: "#FFF3ED"
    readonly property color highlightStripe: "#FFC4B0"
    readonly property color stepBox: "#FFFDFC"
    readonly property color stepDoneBox: "#FFB3A1"
    readonly property color stepBoxBorder: "#D9CBC3"

    // Greens, blues and ambers of badges and tags.
    readonly property color stepBadge: "#3E9B63"
    readonly property color finishedInk: "#2A7F63"
    readonly property color carriedInk: "#3D5EA8"
    readonly property color ageInk: "#8A5A18"
    readonly property color asideInk: "#7F7169"
    readonly property color finishedDot: "#67BFA0"
    readonly property color plannedDot: "#EFB057"
    readonly property color carriedDot: "#7C9BE8"
    readonly property color finishedWash: Qt.rgba(103 / 255, 191 / 255, 160 / 255, 0.14)
    readonly property color carriedWash: Qt.rgba(124 / 255, 155 / 255, 232 / 255, 0.16)
    readonly property color ageWash: Qt.rgba(239 / 255, 176 / 255, 87 / 255, 0.16)
    readonly property color leftWash: Qt.rgba(239 / 255, 176 / 255, 87 / 255, 0.17)
    readonly property color remindWash: Qt.rgba(239 / 255, 176 / 255, 87 / 255, 0.18)

    // The warm brown at its strengths.
    readonly property color tabPill: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.055)
    readonly property color softHoverWash: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.06)
    readonly property color scrollTrack: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.07)
    readonly property color selectedWash: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.075)
    readonly property color hoverWash: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.09)
    readonly property color pressWash: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.10)
    readonly property color sectionBorder: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.10)
    readonly property color quietBorder: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.12)
    readonly property color line: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.13)
    readonly property color fieldBorder: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.14)
    readonly property color buttonBorder: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.16)
    readonly property color controlBorder: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.18)
    readonly property color composerBorder: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.22)
    readonly property color scrollThumb: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.30)
    readonly property color stepBorder: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.30)
    readonly property color checkBorder: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.32)

    // The accent at its strengths.
    readonly property color accentHoverWash: Qt.rgba(1, 113 / 255, 86 / 255, 0.07)
    readonly property color accentWash: Qt.rgba(1, 113 / 255, 86 / 255, 0.10)
    readonly property color progressTrack: Qt.rgba(1, 113 / 255, 86 / 255, 0.16)
    readonly property color accentChipBorder: Qt.rgba(1, 113 / 255, 86 / 255, 0.22)
    readonly property color selection: Qt.rgba(1, 113 / 255, 86 / 255, 0.28)
    readonly property color accentButtonBorder: Qt.rgba(1, 113 / 255, 86 / 255, 0.30)
    readonly property color keepButtonBorder: Qt.rgba(1, 113 / 255, 86 / 255, 0.34)
    readonly property color focusBorder: Qt.rgba(1, 113 / 255, 86 / 255, 0.45)
    readonly property color dialogFocusBorder: Qt.rgba(1, 113 / 255, 86 / 255, 0.5)
    readonly property color focusRing: Qt.rgba(1, 113 / 255, 86 / 255, 0.6)
    readonly property color prioFill: Qt.rgba(1, 113 / 255, 86 / 255, 0.92)
    readonly property color destructiveWash: Qt.rgba(226 / 255, 84 / 255, 60 / 255, 0.08)
    readonly property color badgeBorder: Qt.rgba(226 / 255, 84 / 255, 60 / 255, 0.22)
    readonly property color noticeBorder: Qt.rgba(226 / 255, 84 / 255, 60 / 255, 0.28)
    readonly property color leftoverBorder: Qt.rgba(226 / 255, 84 / 255, 60 / 255, 0.30)
    readonly property color leftoverFill: Qt.rgba(1, 241 / 255, 235 / 255, 0.60)
    readonly property color alertFill: Qt.rgba(1, 241 / 255, 235 / 255, 0.98)

    // White at its strengths.
    readonly property color toastBorder: Qt.rgba(1, 1, 1, 0.08)
    readonly property color toastButton: Qt.rgba(1, 1, 1, 0.16)
    readonly property color restoreFill: Qt.rgba(1, 1, 1, 0.5)
    readonly property color sheenTop: Qt.rgba(1, 1, 1, 0.50)
    readonly property color sheenEnd: Qt.rgba(1, 1, 1, 0)
    readonly property color tabHover: Qt.rgba(1, 1, 1, 0.55)
    readonly property color inputFill: Qt.rgba(1, 1, 1, 0.66)
    readonly property color stepFill: Qt.rgba(1, 1, 1, 0.70)
    readonly property color cardBorder: Qt.rgba(1, 1, 1, 0.78)
    readonly property color capsuleBadgeBorder: Qt.rgba(1, 1, 1, 0.85)
    readonly property color capsuleIcon: Qt.rgba(1, 1, 1, 0.95)
    readonly property color checkFill: Qt.rgba(1, 253 / 255, 252 / 255, 0.94)
    readonly property color arrowFill: Qt.rgba(1, 250 / 255, 247 / 255, 0.94)

    // Dark layers: the toast, the tip, dialog shades and shadows.
    readonly property color toastFill: Qt.rgba(50 / 255, 38 / 255, 36 / 255, 0.95)
    readonly property color toastInk: "#FFF8F5"
    readonly property color tipFill: Qt.rgba(46 / 255, 37 / 255, 35 / 255, 0.92)
    function shade(alpha) { return Qt.rgba(46 / 255, 37 / 255, 35 / 255, alpha) }
    function shadow(alpha) { return Qt.rgba(92 / 255, 48 / 255, 36 / 255, alpha) }
    readonly property color menuShadow: shadow(0.13)

    // The capsule's gradient.
    readonly property color capsuleTop: "#FF8D76"
    readonly property color capsuleBottom: "#EE5B43"

    // ---- Radii ----
    readonly property real capsuleRadius: 28
    readonly property real dialogRadius: 14
    readonly property real menuRadius: 11
    readonly property real fieldRadius: 9
    readonly property real controlRadius: 7

    // ---- Type ----
    readonly property int textTiny: 9
    readonly property int textSmall: 10
    readonly property int textCaption: 11
    readonly property int textBody: 12
    readonly property int textMain: 13
    readonly property int textTitle: 14
    readonly property int textArrow: 15
    readonly property int textLarge: 17
    readonly property int textPlus: 18
    readonly property int textAlert: 20
    readonly property int strong: Font.DemiBold
}
