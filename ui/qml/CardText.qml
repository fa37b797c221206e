import QtQuick

// Every text of the card. Task, step and list texts are the user's own words
// or come from a document anyone may have written: shown exactly as they are,
// never read as markup (no tags, no entities, no images fetched).
Text {
    textFormat: Text.PlainText
}
