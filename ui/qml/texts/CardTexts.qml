pragma Singleton
import QtQml

// The card's language in one place: the parts pick each text's form here, and
// hand `english` to the pieces they hold. The model's language does not change
// while the program runs.
QtObject {
    readonly property bool english: overlay.english

    function t(zh, en) { return english ? en : zh }
    // A name quoted as the language quotes it.
    function quoted(name) { return t("「" + name + "」", "“" + name + "”") }
}
