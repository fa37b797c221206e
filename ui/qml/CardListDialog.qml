import QtQuick
import "theme"
import "texts"
import "cardfocus.js" as CardFocus

// The list dialog: create a list, rename it, change its colour or delete it.
// Its owner holds what it shows (the list, the mode, the name and colour
// chosen, the error) and changes it on the dialog's signals; the model checks
// names and returns the error texts shown here, and the dialog stays open
// until an operation succeeds. It takes the keys: Tab and the arrows walk its
// controls, Enter acts.
Item {
    id: dialog

    property bool open: false
    property real cornerRadius: 0
    property string mode: "new"         // "new", "rename", "recolor", "delete"
    property string listKey             // "" for a new list
    property string name
    property string color: CardTheme.firstListColor
    property string error
    signal nameEdited(string name)
    signal colorPicked(string color)
    signal failed(string error)
    signal closeRequested()

    objectName: "listDialog"
    visible: open

    readonly property bool hasName: mode === "new" || mode === "rename"
    readonly property bool hasColors: mode === "new" || mode === "recolor"

    // The name when there is one, else the panel, from where Tab goes on.
    function takeKeys() {
        if (!open)
            return
        if (!hasName) {
            panel.forceActiveFocus()
            return
        }
        nameInput.text = name
        nameInput.forceActiveFocus()
        nameInput.selectAll()
    }

    function submit() {
        let refused = ""
        if (mode === "delete") {
            refused = overlay.deleteList(listKey)
        } else if (mode === "recolor") {
            overlay.recolorList(listKey, color)
        } else {
            refused = listKey === "" ? overlay.createList(name, color)
                                     : overlay.renameList(listKey, name)
        }
        if (refused.length > 0)
            failed(refused)
        else
            closeRequested()
    }

    function titleText() {
        switch (mode) {
        case "rename": return CardTexts.t("重命名清单", "Rename list")
        case "recolor": return CardTexts.t("换色", "Change color")
        case "delete": return CardTexts.t("删除清单", "Delete list")
        default: return CardTexts.t("新建清单", "New list")
        }
    }

    function confirmText() {
        if (mode === "delete")
            return CardTexts.t("确认删除", "Delete")
        return mode === "new" ? CardTexts.t("创建", "Create") : CardTexts.t("保存", "Save")
    }

    DialogMask {
        objectName: "listDialogMask"
        english: CardTexts.english
        cornerRadius: dialog.cornerRadius
        anchors.fill: parent
        onDismissed: dialog.closeRequested()
    }

    Rectangle {
        id: panel
        objectName: "listDialogPanel"
        width: Math.min(300, dialog.width - 24)
        height: content.implicitHeight + 26
        anchors.centerIn: parent
        radius: CardTheme.dialogRadius
        color: CardTheme.white
        border.width: 1
        border.color: CardTheme.fieldBorder
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.titleText()
        Keys.onPressed: function (event) {
            event.accepted = CardFocus.arrowKey(panel, event, Window.activeFocusItem)
        }

        // Clicks inside the panel stay here.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
        }

        Column {
            id: content
            x: 14
            y: 12
            width: panel.width - 28
            spacing: 8

            Item {
                width: parent.width
                height: 22
                CardText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - close.width - 4
                    text: dialog.titleText()
                    font.pixelSize: CardTheme.textTitle
                    font.weight: CardTheme.strong
                    color: CardTheme.ink
                    elide: Text.ElideRight
                }
                DialogClose {
                    id: close
                    objectName: "dialogClose"
                    english: CardTexts.english
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: dialog.closeRequested()
                }
            }

            CardText {
                objectName: "dialogNote"
                visible: dialog.mode === "new" || dialog.mode === "delete"
                width: parent.width
                wrapMode: Text.Wrap
                font.pixelSize: CardTheme.textCaption
                lineHeight: dialog.mode === "new" ? 1.4 : 1.0
                color: dialog.mode === "new" ? CardTheme.ink3 : CardTheme.ink2
                text: dialog.mode === "new"
                      ? CardTexts.t("清单是唯一组织维度，不做标签。删除清单时任务会转移到默认清单。",
                                    "Lists are the only way to organise tasks. Deleting a list moves its tasks to the default list.")
                      : CardTexts.t("「" + dialog.name + "」里的任务不会删除，会整体转移到默认清单。",
                                    "Tasks in “" + dialog.name + "” will be moved to the default list.")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            CardText {
                visible: dialog.hasName
                text: CardTexts.t("清单名称", "List name")
                font.pixelSize: CardTheme.textCaption
                color: CardTheme.ink3
            }
            Rectangle {
                visible: dialog.hasName
                width: parent.width
                height: 30
                radius: 8
                color: CardTheme.white
                border.width: 1
                border.color: nameInput.activeFocus ? CardTheme.dialogFocusBorder
                                                    : CardTheme.controlBorder
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.IBeamCursor
                    onClicked: nameInput.forceActiveFocus()
                }
                TextInput {
                    id: nameInput
                    objectName: "listNameInput"
                    x: 9
                    width: parent.width - 18
                    anchors.verticalCenter: parent.verticalCenter
                    maximumLength: 20
                    activeFocusOnTab: true
                    font.pixelSize: CardTheme.textMain
                    color: CardTheme.ink
                    selectionColor: CardTheme.accentSoft
                    selectedTextColor: CardTheme.ink
                    selectByMouse: true
                    clip: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: CardTexts.t("清单名称", "List name")
                    onTextEdited: dialog.nameEdited(text)
                    Keys.onReturnPressed: function (event) { dialog.enterPressed(event) }
                    Keys.onEnterPressed: function (event) { dialog.enterPressed(event) }
                    CardText {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: nameInput.text.length === 0 && !nameInput.inputMethodComposing
                        text: CardTexts.t("例如：会议", "e.g. Meetings")
                        font.pixelSize: CardTheme.textMain
                        color: CardTheme.placeholder
                    }
                }
            }

            CardText {
                visible: dialog.hasColors
                text: CardTexts.t("颜色", "Color")
                font.pixelSize: CardTheme.textCaption
                color: CardTheme.ink3
            }
            Row {
                visible: dialog.hasColors
                height: 24
                spacing: 8
                leftPadding: 2
                Repeater {
                    model: CardTheme.palette
                    delegate: DialogSwatch {
                        required property var modelData
                        required property int index
                        objectName: "paletteSwatch"
                        anchors.verticalCenter: parent.verticalCenter
                        color: modelData
                        chosen: String(dialog.color).toLowerCase() === String(modelData).toLowerCase()
                        label: CardTexts.t("颜色 ", "Color ") + (index + 1)
                        onPicked: dialog.colorPicked(modelData)
                    }
                }
            }

            CardText {
                objectName: "dialogError"
                visible: text.length > 0
                width: parent.width
                text: dialog.error
                wrapMode: Text.Wrap
                font.pixelSize: CardTheme.textCaption
                color: CardTheme.accentDeep
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            Row {
                anchors.right: parent.right
                spacing: 8
                DialogButton {
                    objectName: "dialogCancel"
                    width: 62
                    height: 28
                    label: CardTexts.t("取消", "Cancel")
                    fill: CardTheme.white
                    hoverFill: CardTheme.peachDialogHover
                    labelColor: CardTheme.ink2
                    border.width: 1
                    border.color: CardTheme.controlBorder
                    onClicked: dialog.closeRequested()
                }
                DialogButton {
                    objectName: "dialogConfirm"
                    width: 86
                    height: 28
                    label: dialog.confirmText()
                    fill: CardTheme.accent
                    hoverFill: CardTheme.accentDeep
                    labelColor: CardTheme.white
                    strong: true
                    onClicked: dialog.submit()
                }
            }
        }
    }

    // Enter submits, except while an input method is composing.
    function enterPressed(event) {
        event.accepted = true
        if (!nameInput.inputMethodComposing)
            submit()
    }
}
