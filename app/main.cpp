#include <QApplication>

#include "DesktopPlatform.h"
#include "FixedTexts.h"
#include "MessageBoxes.h"
#include "RunControl.h"
#include "Session.h"
#include "Variables.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(tolvane::ToolName.toString());
    QApplication::setApplicationVersion(QStringLiteral("0.01"));
    // The session decides when the run ends.
    QApplication::setQuitOnLastWindowClosed(false);

    tolvane::QtMessageBoxes messages;
    tolvane::QtRunControl run;
    tolvane::DesktopPlatform platform;
    tolvane::Session session(tolvane::ProgramVariables(), messages, run, platform);
    session.OpenMain();
    return QApplication::exec();
}
