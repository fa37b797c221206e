/*
 * Replaces the held document with the card's edit and counts it.
 */
#include "memoryhost.h"

void MemoryHost::acceptFromCard(const QJsonObject &document)
{
    m_document = document;
    ++m_accepted;
}
