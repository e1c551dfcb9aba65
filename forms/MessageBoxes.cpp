#include "MessageBoxes.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

#include "WindowSystem.h"

namespace tolvane {

namespace {

// A box that blocks its window must not go where the user cannot find it: minimised, the
// windows behind it stay on screen but answer nothing, and no task bar button brings it back.
class KeepTheBoxInReach final : public QObject {
public:
    explicit KeepTheBoxInReach(QMessageBox& box) : QObject(&box), box_(box) {
        box.winId();
        connect(box.windowHandle(), &QWindow::windowStateChanged, this,
                [this](Qt::WindowState state) {
                    if (state == Qt::WindowMinimized) {
                        // Not while the window manager is still carrying out the minimise.
                        QMetaObject::invokeMethod(this, &KeepTheBoxInReach::BringBack,
                                                  Qt::QueuedConnection);
                    }
                });
        // A Wayland compositor minimises a window without telling its program (KWin offers it
        // on every window): the window it blocks taking the keyboard is the sign that the box
        // has gone, or that the user is looking for it.
        // Only once the box has had the keyboard itself: a compositor that never gives it the
        // keyboard would have it shown again and again.
        if (OnWayland()) {
            connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
                if (focus && focus == box_.windowHandle()) {
                    hadTheKeyboard_ = true;
                } else if (focus && hadTheKeyboard_ && box_.isVisible()) {
                    hadTheKeyboard_ = false;
                    QMetaObject::invokeMethod(this, &KeepTheBoxInReach::BringBack,
                                              Qt::QueuedConnection);
                }
            });
        }
    }

private:
    void BringBack() {
        if (!box_.isVisible()) {
            return;
        }
        if (OnWayland()) {
            // There a window comes back only shown anew; hiding it ends no answer here, since
            // the box runs in a loop of our own that waits for the answer.
            box_.hide();
            if (QWindow* handle = box_.windowHandle()) {
                handle->setWindowStates(handle->windowStates() & ~Qt::WindowMinimized);
            }
            box_.show();
        } else if (box_.isMinimized()) {
            box_.setWindowState(box_.windowState() & ~Qt::WindowMinimized);
        }
        box_.raise();
        box_.activateWindow();
    }

    QMessageBox& box_;
    bool hadTheKeyboard_ = false;
};

} // namespace

MessageAnswer QtMessageBoxes::Show(QWidget* parent, const Message& message) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (message.icon) {
    case MessageIcon::Information:
        icon = QMessageBox::Information;
        break;
    case MessageIcon::Question:
        icon = QMessageBox::Question;
        break;
    case MessageIcon::None:
        break;
    }
    const bool yesNo = message.buttons == MessageButtons::YesNo;
    QMessageBox box(icon, message.title, message.prompt,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    // Some desktops' themes put No first and would give it the focus: Enter must answer Yes
    // wherever the theme puts it, and Escape and the close box anything but Yes.
    box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
    box.setEscapeButton(yesNo ? QMessageBox::No : QMessageBox::Ok);
    if (OnX11()) {
        // KWin offers minimise on a dialog whatever its hints say, and leaves it off only on
        // windows of a kind that do not take the keyboard by themselves, such as a utility
        // window; a utility window still takes the keyboard when it opens and is clicked.
        // KWin hides it while another program is active and gives it back, with the keyboard,
        // as soon as the window it blocks is clicked.
        box.setWindowFlags((box.windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    }
    new KeepTheBoxInReach(box);
    // As exec() does, but the box may be hidden and shown again without ending the answer.
    QEventLoop answered;
    QObject::connect(&box, &QDialog::finished, &answered, &QEventLoop::quit);
    // Modal as exec() makes it: setWindowModality() would make the box a dialog again.
    box.setAttribute(Qt::WA_ShowModal, true);
    box.show();
    answered.exec(QEventLoop::DialogExec);
    if (!yesNo) {
        return MessageAnswer::Ok;
    }
    return box.standardButton(box.clickedButton()) == QMessageBox::Yes ? MessageAnswer::Yes
                                                                       : MessageAnswer::No;
}

} // namespace tolvane
