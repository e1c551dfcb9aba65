#pragma once

#include <QString>

namespace tolvane::testing {

// On Wayland, has the Wayland library record the requests this program makes (WAYLAND_DEBUG)
// in a file of its own, and sends everything else written to stderr where it went before. Call
// before the application connects. Does nothing elsewhere.
void StartWaylandTrace();
void EndWaylandTrace();

// The title of the window that the compositor was told is the parent of the window with this
// title, when that window was last shown: "none" for no parent, "never shown", or "no trace".
QString WaylandParentOf(const QString& title);

} // namespace tolvane::testing
