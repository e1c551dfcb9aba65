#pragma once

#include <QGuiApplication>

#include "WindowSystem.h"

// Which of Qt's platforms the window tests run on: the tool's own checks, and offscreen.
namespace tolvane::testing {

using tolvane::OnWayland;
using tolvane::OnX11;

inline bool OnOffscreen() {
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

} // namespace tolvane::testing
