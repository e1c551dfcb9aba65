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
#include "DesktopPlatform.h"
using SystemPlatform = tolvane::DesktopPlatform;
#endif

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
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
