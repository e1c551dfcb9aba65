#include "Keyboard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPushButton>

namespace tolvane {

namespace {

// Qt lets Enter press a focused button only in dialogs, and there only for buttons that may
// become the default; every button may, in every window, before it is first shown.
class FocusedButtonTakesEnter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            if (auto* button = qobject_cast<QPushButton*>(watched)) {
                if (!qobject_cast<QDialog*>(button->window())) {
                    button->setAutoDefault(true);
                }
            }
        }
        return false;
    }
};

} // namespace

void InstallKeyboard() {
    qApp->installEventFilter(new FocusedButtonTakesEnter(qApp));
}

} // namespace tolvane
