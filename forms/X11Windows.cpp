/*
 * Keeps windows off the task bar under X11 and tells whether the X server is Xwayland.
 * KeepOffTheTaskBar forces the native window into being, marks it at once, and leaves an event
 * filter on its QWindow that marks each native window created for it later. Both paths end in
 * AddSkipTaskBar, which merges one atom into the window's state property over Qt's own connection.
 * Without TOLVANE_HAVE_XCB the two public functions shrink to stubs.
 */
#include "X11Windows.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#if defined(TOLVANE_HAVE_XCB)
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#endif

namespace tolvane {

#if defined(TOLVANE_HAVE_XCB)

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
    // This waits for the server's answer. The zero passed above asks for the atom to be created if
    // it is new, so XCB_ATOM_NONE here means the request failed.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// A window manager reads the state as it takes a window on, so it goes on before each map of
// each native window: Qt keeps what it finds there and adds its own.
void AddSkipTaskBar(QWindow* handle) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // QWindow::winId() would create a missing platform window, so this test has to come before it.
    if (!x11 || !handle->handle()) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t window = static_cast<xcb_window_t>(handle->winId());
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skip = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE) {
        return;
    }
    std::vector<xcb_atom_t> atoms;
    // Reads without deleting, at most 1024 atoms, since the length counts 32-bit units.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        // A window without the property gives another type and format, so the list stays empty and
        // ends up holding just the new atom.
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The length is in bytes: 12 bytes are 3 atoms.
            atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
    }
    // Makes repeated calls for one native window harmless.
    if (std::find(atoms.begin(), atoms.end(), skip) != atoms.end()) {
        return;
    }
    atoms.push_back(skip);
    // Replaces the whole property, so the atoms read above must be in the list or their states
    // would be lost.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
    xcb_flush(connection);
}

// The cast of the watched object holds only while this filter is installed on QWindow objects.
class SkipTaskBarOnEachSurface final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            AddSkipTaskBar(static_cast<QWindow*>(watched));
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool OnXwayland() {
    // Qt's offscreen platform may offer an X11 interface too, with no connection behind it.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection()) {
        return false;
    }
    // Asked of the server once: the first call that gets this far settles the answer for the rest
    // of the run, while the early false above is not remembered.
    static const bool xwayland = [x11] {
        xcb_connection_t* connection = x11->connection();
        constexpr char name[] = "XWAYLAND";
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr);
        const bool present = reply && reply->present;
        free(reply);
        const QScreen* screen = QGuiApplication::primaryScreen();
        return present || (screen && screen->name().startsWith(QLatin1String("XWAYLAND")));
    }();
    return xwayland;
}

void KeepOffTheTaskBar(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    // Called for its side effect: it creates the native window, without which windowHandle() could
    // be null.
    window->winId();
    QWindow* handle = window->windowHandle();
    // Also for the native windows made later: one that is shown again may be a new one.
    handle->installEventFilter(new SkipTaskBarOnEachSurface(handle));
    // The surface made by winId() came before the filter was installed, so its event was missed
    // and it is marked here.
    AddSkipTaskBar(handle);
}

#else

void KeepOffTheTaskBar(QWidget*) {}

bool OnXwayland() {
    return false;
}

#endif

} // namespace tolvane
