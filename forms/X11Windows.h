#pragma once

class QWidget;

namespace tolvane {

// Gives the window no task bar button of its own on X11, whatever its type (window managers
// and task bars leave out only some types by themselves); elsewhere does nothing.
void KeepOffTheTaskBar(QWidget* window);

} // namespace tolvane
