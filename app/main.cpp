#include <QApplication>

#include "Accessibility.h"
#include "FixedTexts.h"
#include "Keyboard.h"
#include "MessageBoxes.h"
#include "RunControl.h"
#include "Session.h"
#include "Variables.h"

#ifdef _WIN32
#include "Win32Platform.h"
using SystemPlatform = tolvane::Win32Platform;
#else
#include <cstdio>
#include <cstdlib>

#include "DesktopPlatform.h"
using SystemPlatform = tolvane::DesktopPlatform;
#endif

#ifndef _WIN32
namespace {

// When no platform plugin reaches a display (an ssh shell, a console) Qt ends the run with
// abort(), after lines that read like a broken installation. The tool says what it needs
// instead, so what Qt says while it starts is held until it is known whether the start failed
// that way; every other message, and every other failure, is Qt's own.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler qtHandler = nullptr;
QList<HeldMessage> held;
bool displayUnreachable = false;

void ReleaseHeld() {
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage& message : std::as_const(held)) {
        const char* category = message.category.isNull() ? nullptr : message.category.constData();
        const QMessageLogContext context(nullptr, 0, nullptr, category);
        qtHandler(message.type, context, message.text);
    }
    held.clear();
}

void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The words of Qt's X11 and Wayland plugins when they cannot connect.
    if (text.startsWith(u"could not connect to display") ||
        text.startsWith(u"Failed to create wl_display"))
        displayUnreachable = true;
    if (type != QtFatalMsg) {
        held.append({type, context.category, text});
        return;
    }
    if (displayUnreachable) {
        const bool named =
            qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
        std::fprintf(
            stderr, "tolvane-script-generator needs a graphical session (X11 or Wayland): %s\n",
            named ? "no display could be reached" : "DISPLAY and WAYLAND_DISPLAY are not set");
        // Nothing of the run exists yet that an orderly exit would have to end.
        std::_Exit(EXIT_FAILURE);
    }
    ReleaseHeld();
    qtHandler(type, context, text);
}

} // namespace
#endif

int main(int argc, char* argv[]) {
#ifndef _WIN32
    qtHandler = qInstallMessageHandler(HoldWhileStarting);
#endif
    QApplication app(argc, argv);
#ifndef _WIN32
    ReleaseHeld();
#endif
    QApplication::setApplicationName(tolvane::ToolName.toString());
    QApplication::setApplicationVersion(tolvane::ToolVersion.toString());
    // Lets the desktop match the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(tolvane::AppId.toString());
    // The session decides when the run ends.
    QApplication::setQuitOnLastWindowClosed(false);
    tolvane::InstallAccessibility();
    tolvane::InstallKeyboard();

    tolvane::QtMessageBoxes messages;
    tolvane::QtRunControl run;
    SystemPlatform platform;
    tolvane::Session session(tolvane::ProgramVariables(), messages, run, platform);
    session.OpenMain();
    return QApplication::exec();
}
