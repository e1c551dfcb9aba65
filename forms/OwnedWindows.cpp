#include "OwnedWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

#include "WindowSystem.h"
#include "X11Windows.h"

namespace tolvane {

namespace {

bool IsOpen(const QWidget* window) {
    return window && window->isVisible();
}

// Wayland gives a client no way to raise or restore a window of its own, and compositors
// honour an activation request only now and then; a window shown again comes to the front with
// the keyboard, also from minimised. A window's owner takes effect only as it is shown, too.
void ShowAgain(QWidget* window) {
    const bool focused =
        window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
    window->hide();
    // An X11 window manager withdraws a hidden window in its own time: mapped again at once,
    // the same window may be lost between its states, or keep the one it had while minimised.
    // A new native window starts afresh.
    if (OnX11() && window->windowHandle()) {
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
    // Qt's Wayland plugin keeps a window that had the keyboard as the focus window while it is
    // hidden and shown again, so that the compositor's focus on it changes nothing Qt reports,
    // and the widgets, which let the window go as it hid, never learn that it is active again:
    // no widget would have the focus, for the keyboard or for a screen reader.
    if (OnWayland() && focused && QGuiApplication::focusWindow() == window->windowHandle() &&
        QApplication::activeWindow() != window) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(window);
        QT_WARNING_POP
    }
}

// A tiling compositor (sway) floats a window of a fixed size at that size, and tiles any other.
// Qt's own title bar offers maximise all the same, and a window that keeps its size against a
// maximised state breaks the connection: asked to maximise or fill the screen, the window may
// grow, with its layout at its top left corner, and it is fixed again once back at its size.
class SizeKeeper final : public QObject {
public:
    explicit SizeKeeper(QWidget* window) : QObject(window), window_(window), size_(window->size()) {
        if (QLayout* layout = window->layout()) {
            layout->setSizeConstraint(QLayout::SetNoConstraint);
        }
        window->setFixedSize(size_);
        window->installEventFilter(this);
        window->winId();
        // The request, which comes before the compositor's answer.
        connect(window->windowHandle(), &QWindow::windowStateChanged, this, &SizeKeeper::Fit);
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            Fit();
        }
        return QObject::eventFilter(watched, event);
    }

    void Fit() {
        constexpr Qt::WindowStates filling = Qt::WindowMaximized | Qt::WindowFullScreen;
        // Qt reports the compositor's state after the size that comes with it, and may report a
        // state from before the request: only a window that has grown and is back at its size is
        // surely no longer maximised.
        const bool fills = window_->windowHandle()->windowStates() & filling;
        if (fills) {
            window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        if (window_->size() != size_) {
            grown_ = true;
        } else if (grown_ && !fills) {
            grown_ = false;
            window_->setFixedSize(size_);
        }
    }

    QWidget* window_;
    QSize size_;
    bool grown_ = false;
};

void Restore(QWidget* window) {
    if (IsOpen(window) && window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        // A busy X11 window manager (KWin) may still be carrying out the minimise as this
        // request comes, and keep the window minimised while Qt takes it for restored; asked
        // to activate the window, it brings it back all the same.
        if (OnX11()) {
            window->activateWindow();
        }
    }
}

} // namespace

OwnedWindows::OwnedWindows(const RunWindows& windows) : windows_(windows) {}

bool OwnedWindows::BringToFront(QWidget* window) {
    if (!IsOpen(window)) {
        return false;
    }
    // Under Xwayland the compositor decides on an activation as on Wayland (sway only marks the
    // window urgent), and a window mapped again comes to the front as there.
    if (OnWayland() || OnXwayland()) {
        ShowAgain(window);
        return true;
    }
    Restore(window);
    window->raise();
    window->activateWindow();
    return true;
}

QWidget* OwnedWindows::OwnerOf(const QWidget* window) const {
    if (!window || (window != windows_.output && window != windows_.about)) {
        return nullptr;
    }
    QWidget* first = window == windows_.output ? windows_.weaps.data() : windows_.main.data();
    QWidget* second = window == windows_.output ? windows_.main.data() : windows_.weaps.data();
    for (QWidget* owner : {first, second}) {
        if (IsOpen(owner)) {
            return owner;
        }
    }
    return nullptr;
}

void OwnedWindows::Attach(QWidget* window) {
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

void OwnedWindows::AttachOwnedWindows() {
    Attach(windows_.output);
    Attach(windows_.about);
}

void OwnedWindows::Show(QWidget* window, bool owned) {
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
        new SizeKeeper(window); // the window's own
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

bool OwnedWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && OnWayland() &&
        (watched == windows_.main || watched == windows_.weaps)) {
        // Qt's Wayland plugin closes every window whose owner goes; a new owner follows once
        // the move between windows is over.
        const QWindow* closing = static_cast<QWidget*>(watched)->windowHandle();
        for (QWidget* owned : {windows_.output.data(), windows_.about.data()}) {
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
    if (event->type() == QEvent::WindowStateChange && watched != windows_.main &&
        watched != windows_.weaps && static_cast<QWidget*>(watched)->isMinimized()) {
        // Not while the window manager is still carrying out the minimise.
        QMetaObject::invokeMethod(this, &OwnedWindows::KeepOwnedWindowsReachable,
                                  Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void OwnedWindows::Minimising(QWidget* window) {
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

void OwnedWindows::Stop() {
    ended_ = true;
}

void OwnedWindows::KeepOwnedWindowsReachable() {
    if (ended_) {
        return;
    }
    if (!IsOpen(windows_.weaps)) {
        Restore(windows_.output);
    }
    if (!IsOpen(windows_.main)) {
        Restore(windows_.about);
    }
}

} // namespace tolvane
