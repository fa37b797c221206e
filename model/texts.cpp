/*
 * Caps task texts at 13 UTF-16 units, ellipsis included.
 */
#include "texts.h"

namespace texts {

// Exactly 12 units pass unchanged; 13 keep 12 plus the ellipsis.
QString shortened(const QString &text)
{
    return text.size() > 12 ? text.left(12) + QStringLiteral("…") : text;
}

} // namespace texts
