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
    AttachOwnedWindows();
}

void Session::OpenWeaps() {
    weaps_ = new frmWeaps(*this);
    Present(weaps_, false);
    AttachOwnedWindows();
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

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Wayland gives a client no way to raise or restore a window of its own, and compositors
// honour an activation request only now and then; a window shown again comes to the front with
// the keyboard, also from minimised. A window's owner takes effect only as it is shown, too.
void ShowAgain(QWidget* window) {
    window->hide();
    // An X11 window manager withdraws a hidden window in its own time: mapped again at once,
    // the same window may be lost between its states, or keep the one it had while minimised.
    // A new native window starts afresh.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window->windowHandle()) {
        window->windowHandle()->destroy();
    }
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // Where the platform never reports the state, Qt keeps the minimise it asked for.
    if (QWindow* handle = window->windowHandle()) {
        handle->setWindowStates(handle->windowStates() & ~Qt::WindowMinimized);
    }
    window->show();
    window->raise();
    window->activateWindow();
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
    if (OnWayland()) {
        ShowAgain(window);
        return true;
    }
    Restore(window);
    window->raise();
    window->activateWindow();
    return true;
}

QWidget* Session::OwnerOf(const QWidget* window) const {
    if (!window || (window != output_ && window != about_)) {
        return nullptr;
    }
    QWidget* first = window == output_ ? weaps_.data() : main_.data();
    QWidget* second = window == output_ ? main_.data() : weaps_.data();
    for (QWidget* owner : {first, second}) {
        if (IsOpen(owner)) {
            return owner;
        }
    }
    return nullptr;
}

void Session::Attach(QWidget* window) {
    if (!window || ended_) {
        return;
    }
    QWidget* owner = OwnerOf(window);
    QWindow* wanted = owner ? owner->windowHandle() : &owner_;
    if (!wanted) {
        return;
    }
    if (!owner && !owner_.handle()) {
        owner_.create();
    }
    window->winId();
    QWindow* handle = window->windowHandle();
    if (handle->transientParent() == wanted) {
        return;
    }
    handle->setTransientParent(wanted);
    // Every platform reads the owner only as the window is shown.
    if (IsOpen(window)) {
        ShowAgain(window);
    }
}

void Session::AttachOwnedWindows() {
    Attach(output_);
    Attach(about_);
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
    // Also for a minimise button that the window manager offers all the same.
    window->installEventFilter(this);
    if (owned) {
        Attach(window);
        connect(window->windowHandle(), &QWindow::windowStateChanged, this,
                [this, window](Qt::WindowState state) {
                    if (state == Qt::WindowMinimized && OnWayland()) {
                        Minimising(window);
                    }
                });
    }
    if (QLayout* layout = window->layout()) {
        layout->activate();
    }
    window->adjustSize();
    if (OnWayland()) {
        // Qt's title bar there offers maximise even on a fixed-size window, and a window that
        // keeps its size against a maximised state breaks the connection. Maximised, the
        // window keeps its layout at its top left corner.
        const QSize size = window->size();
        if (QLayout* layout = window->layout()) {
            layout->setSizeConstraint(QLayout::SetMinimumSize);
        }
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window->resize(size);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

bool Session::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && OnWayland() && (watched == main_ || watched == weaps_)) {
        // Qt's Wayland plugin closes every window whose owner goes; a new owner follows once
        // the move between windows is over.
        const QWindow* closing = static_cast<QWidget*>(watched)->windowHandle();
        for (QWidget* owned : {output_.data(), about_.data()}) {
            if (owned && owned->windowHandle() && closing &&
                owned->windowHandle()->transientParent() == closing) {
                owned->windowHandle()->setTransientParent(nullptr);
            }
        }
    }
#ifdef Q_OS_WIN
    if (event->type() == QEvent::WindowStateChange) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isMaximized() && window->minimumSize() == window->maximumSize()) {
            // Windows keeps a maximised window of a fixed size at that size; Qt 6.8 under
            // Wine 10 lets it fill the screen, with its layout in a corner.
            QMetaObject::invokeMethod(
                window,
                [window] { window->setWindowState(window->windowState() & ~Qt::WindowMaximized); },
                Qt::QueuedConnection);
        }
    }
#endif
    if (event->type() == QEvent::WindowStateChange && watched != main_ && watched != weaps_ &&
        static_cast<QWidget*>(watched)->isMinimized()) {
        // Not while the window manager is still carrying out the minimise.
        QMetaObject::invokeMethod(this, &Session::KeepOwnedWindowsReachable, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void Session::CheckAnyWindowOpen() {
    for (const QWidget* window : Windows()) {
        if (IsOpen(window)) {
            AttachOwnedWindows();
            KeepOwnedWindowsReachable();
            return;
        }
    }
    EndRun();
}

void Session::Minimising(QWidget* window) {
    // Not while Qt is still sending the request.
    QMetaObject::invokeMethod(
        this,
        [this, target = QPointer<QWidget>(window)] {
            if (!ended_ && IsOpen(target) && !OwnerOf(target)) {
                ShowAgain(target);
            }
        },
        Qt::QueuedConnection);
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
