import QtQuick
import "theme"
import "texts"
import ui

// The leftovers bar: tasks of earlier days still open, each to keep for today,
// set aside or bring back, and the same for all of them at once.
Rectangle {
    id: bar

    // Rows not set aside: "keep all" and "set all aside" act on these.
    readonly property int openCount: {
        let n = 0
        const rows = overlay.leftoverRows
        for (let i = 0; i < rows.length; ++i)
            if (rows[i].deferred !== true)
                ++n
        return n
    }

    objectName: "leftovers"
    visible: overlay.carryEnabled && overlay.carryCount > 0
    height: visible ? content.height + 5 + 6 : 0
    radius: CardTheme.fieldRadius
    color: CardTheme.leftoverFill
    border.width: 1
    border.color: CardTheme.leftoverBorder
    Accessible.role: Accessible.Grouping
    Accessible.name: CardTexts.t("昨天遗留", "Left over from yesterday")

    // Made once shown: most days have no leftovers, and hidden texts would
    // still load their fonts for the card's first frame.
    CardLazyLoader {
        id: content
        x: 8
        y: 5
        width: bar.width - 16
        wanted: bar.visible
        sourceComponent: Column {

            Item {
                width: parent.width
                height: 16
                CardText {
                    id: title
                    text: CardTexts.t("昨天遗留", "Left over from yesterday")
                    font.pixelSize: CardTheme.textCaption
                    font.weight: CardTheme.strong
                    color: CardTheme.accentDeep
                    anchors.verticalCenter: parent.verticalCenter
                }
                // The count sits at 56; a longer (English) title pushes it along.
                CardText {
                    objectName: "leftoverCount"
                    x: Math.max(56, title.implicitWidth + 4)
                    text: "· " + overlay.carryCount
                    font.pixelSize: CardTheme.textCaption
                    color: CardTheme.ink3
                    anchors.verticalCenter: parent.verticalCenter
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 9
                    visible: bar.openCount > 0
                    LeftoverLink {
                        objectName: "keepAll"
                        label: CardTexts.t("全部保留", "Keep all")
                        baseColor: CardTheme.accentDeep
                        hoverColor: CardTheme.accent
                        onClicked: overlay.setAllCarry("keep")
                    }
                    LeftoverLink {
                        objectName: "shelveAll"
                        label: CardTexts.t("全部搁置", "Set all aside")
                        baseColor: CardTheme.ink3
                        hoverColor: CardTheme.ink
                        onClicked: overlay.setAllCarry("shelve")
                    }
                }
            }
            CardText {
                width: parent.width
                text: CardTexts.t("继续＝收进今天的列表；搁置＝这次不进今天，任务仍在",
                                  "Keep = add to today; Set aside = not today, task stays")
                font.pixelSize: CardTheme.textSmall
                color: CardTheme.ink3
                lineHeight: 1.45
                wrapMode: Text.Wrap
            }
            Repeater {
                // Rows keep their items through a decision (a list of
                // thousands would otherwise be made anew on each one).
                model: KeyedRows { rows: overlay.leftoverRows }
                delegate: Item {
                    id: leftRow
                    required property var modelData
                    objectName: "leftoverRow"
                    readonly property string taskId: modelData.id === undefined ? "" : String(modelData.id)
                    readonly property bool deferred: modelData.deferred === true
                    width: parent.width
                    height: 25
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData.text || ""

                    CardText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(10, actions.x - 6)
                        text: leftRow.modelData.text || ""
                        font.pixelSize: CardTheme.textBody
                        color: CardTheme.ink
                        elide: Text.ElideRight
                    }
                    Row {
                        id: actions
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        CardTag {
                            visible: (leftRow.modelData.age || "").length > 0
                            label: leftRow.modelData.age || ""
                            fill: CardTheme.ageWash
                            ink: CardTheme.ageInk
                        }
                        CardTag {
                            visible: leftRow.deferred
                            label: CardTexts.t("已搁置", "Set aside")
                            fill: CardTheme.hoverWash
                            ink: CardTheme.asideInk
                        }
                        LeftoverButton {
                            objectName: "leftoverBringBack"
                            visible: leftRow.deferred
                            label: CardTexts.t("带回", "Bring back")
                            onClicked: overlay.setCarry(leftRow.taskId, "unshelve")
                        }
                        LeftoverButton {
                            objectName: "leftoverKeep"
                            visible: !leftRow.deferred
                            label: CardTexts.t("继续", "Keep")
                            onClicked: overlay.setCarry(leftRow.taskId, "keep")
                        }
                        LeftoverButton {
                            objectName: "leftoverShelve"
                            visible: !leftRow.deferred
                            strong: false
                            label: CardTexts.t("搁置", "Set aside")
                            onClicked: overlay.setCarry(leftRow.taskId, "shelve")
                        }
                    }
                }
            }
        }
    }
}
