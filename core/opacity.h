#pragma once

#include <QtGlobal>

// The card's opacity in percent: below the least the card would be hard to read.
namespace opacity {

constexpr double kLeastPercent = 30.0;
constexpr double kFullPercent = 100.0;

// Any requested percent brought into the card's range.
inline double clampPercent(double percent)
{
    return qBound(kLeastPercent, percent, kFullPercent);
}

} // namespace opacity
