#pragma once

#include <QGuiApplication>

// Which window system the windows are shown by, where the platforms' rules differ.
namespace tolvane {

inline bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

inline bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace tolvane
