#pragma once

#include "model/documenthost.h"

#include <QJsonObject>

// Holds the document in memory for a task model on its own: no store, no
// windows, no controller. The card's edits are taken as handed back.
class MemoryHost final : public DocumentHost
{
public:
    explicit MemoryHost(const QJsonObject &document = {}) : m_document(document) {}

    QJsonObject currentDocument() const override { return m_document; }
    void acceptFromCard(const QJsonObject &document) override;

    void setDocument(const QJsonObject &document) { m_document = document; }
    int acceptCount() const { return m_accepted; }   // edits handed back so far

private:
    QJsonObject m_document;
    int m_accepted = 0;
};
