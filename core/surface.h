#pragma once

#include <QString>

#include <optional>

// The program's two windows as the page protocol names them: "overlay" (the
// card) and "main". Names are turned into a Surface where they come in.
enum class Surface { Overlay, Main };

namespace surfaces {

// The surface a protocol name stands for; none for any other name (exact case).
inline std::optional<Surface> fromName(const QString &name)
{
    if (name == QLatin1String("overlay"))
        return Surface::Overlay;
    if (name == QLatin1String("main"))
        return Surface::Main;
    return std::nullopt;
}

// The protocol name, as pages, log lines and the page host know it.
inline QString name(Surface surface)
{
    return surface == Surface::Overlay ? QStringLiteral("overlay") : QStringLiteral("main");
}

inline Surface other(Surface surface)
{
    return surface == Surface::Overlay ? Surface::Main : Surface::Overlay;
}

} // namespace surfaces
