#pragma once

class QWidget;

namespace tolvane {

// Gives the window no task bar button of its own on X11, whatever its type (window managers
// and task bars leave out only some types by themselves); elsewhere does nothing.
void KeepOffTheTaskBar(QWidget* window);

// Whether the X server is Xwayland, a Wayland compositor's client: there the compositor decides
// on an X window's activation as on a Wayland one's. Newer Xwayland says so by an extension of
// its own, older only by the names of its screens.
bool OnXwayland();

} // namespace tolvane
