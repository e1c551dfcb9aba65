#pragma once

#include <QGuiApplication>

// Which of Qt's platforms the window tests run on.
namespace tolvane::testing {

inline bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

inline bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

inline bool OnOffscreen() {
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

} // namespace tolvane::testing
