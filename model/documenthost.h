#pragma once

#include <QJsonObject>

// What the task model needs from whoever holds the document: the current
// document and the road back for the card's edits.
class DocumentHost
{
public:
    virtual ~DocumentHost();

    // The current state document without "_native"; an empty object when none.
    virtual QJsonObject currentDocument() const = 0;
    // Accepts an edited whole document from the card (normalise, compare, store,
    // hand it on); the model reloads from currentDocument() afterwards.
    virtual void acceptFromCard(const QJsonObject &document) = 0;
};
