#include "Session.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

#include "RunControl.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "frmOutput.h"
#include "frmWeaps.h"

namespace tolvane {

Session::Session(Variables& vars, MessageBoxes& messages, RunControl& run, Platform& platform)
    : vars_(vars), messages_(messages), run_(run), platform_(platform) {}

Session::~Session() {
    ended_ = true;
    for (QWidget* window : Windows()) {
        delete window;
    }
}

std::array<QWidget*, 4> Session::Windows() const {
    return {about_.data(), output_.data(), weaps_.data(), main_.data()};
}

void Session::OpenMain() {
    main_ = new frmMain(*this);
    Present(main_, false);
}

void Session::OpenWeaps() {
    weaps_ = new frmWeaps(*this);
    Present(weaps_, false);
}

void Session::OpenOutput() {
    if (!BringToFront(output_)) {
        output_ = new frmOutput(*this);
        Present(output_, true);
    }
}

void Session::OpenAbout() {
    if (!BringToFront(about_)) {
        about_ = new frmAbout(*this);
        Present(about_, true);
    }
}

namespace {

bool IsOpen(const QWidget* window) {
    return window && window->isVisible();
}

void Restore(QWidget* window) {
    if (IsOpen(window) && window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
}

} // namespace

bool Session::BringToFront(QWidget* window) {
    if (!IsOpen(window)) {
        return false;
    }
    Restore(window);
    window->raise();
    window->activateWindow();
    return true;
}

void Session::EndRun() {
    if (ended_) {
        return;
    }
    ended_ = true;
    for (QWidget* window : Windows()) {
        if (window) {
            window->hide();
        }
    }
    run_.EndRun();
}

void Session::Present(QWidget* window, bool owned) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Counting the windows ourselves: Qt would not count the output tool window, and would end
    // the run in the moment between one window closing and the next one opening.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    connect(window, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(this, &Session::CheckAnyWindowOpen, Qt::QueuedConnection);
    });
    if (owned) {
        // The window manager may offer a minimise button all the same.
        window->installEventFilter(this);
        if (!owner_.handle()) {
            owner_.create();
        }
        window->winId();
        window->windowHandle()->setTransientParent(&owner_);
    }
    if (QLayout* layout = window->layout()) {
        layout->activate();
    }
    window->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

bool Session::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange &&
        static_cast<QWidget*>(watched)->isMinimized()) {
        // Not while the window manager is still carrying out the minimise.
        QMetaObject::invokeMethod(this, &Session::KeepOwnedWindowsReachable, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void Session::CheckAnyWindowOpen() {
    for (const QWidget* window : Windows()) {
        if (IsOpen(window)) {
            KeepOwnedWindowsReachable();
            return;
        }
    }
    EndRun();
}

void Session::KeepOwnedWindowsReachable() {
    if (ended_) {
        return;
    }
    if (!IsOpen(weaps_)) {
        Restore(output_);
    }
    if (!IsOpen(main_)) {
        Restore(about_);
    }
}

} // namespace tolvane
