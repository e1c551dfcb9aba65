/*
 * Hides every top-level window, then stops the event loop.
 */
#include "RunControl.h"

#include <QApplication>
#include <QWidget>

namespace tolvane {

void QtRunControl::EndRun() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Hiding sends no close event, which a window could refuse.
        window->hide();
    }
    QCoreApplication::exit(0);
}

} // namespace tolvane
