#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>

#include "Platforms.h"

// What the window tests ask of the desktop's own programs: xprop, xdotool, and KWin's
// scripting over the session bus.
namespace tolvane::testing {

// The program's standard output; a program that does not finish says so.
inline QString RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        return program + " did not finish";
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Whether KDE's KWin runs the desktop: on X11 it names itself on the root window; on Wayland
// it answers on the session bus.
inline bool UnderKWin() {
    if (OnX11()) {
        const QString check = RunProgram("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
        const QString id = check.section('#', 1).trimmed();
        return !id.isEmpty() && RunProgram("xprop", {"-id", id, "_NET_WM_NAME"}).contains("KWin");
    }
    return RunProgram("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                    "string:org.kde.KWin"})
        .contains("boolean true");
}

// Runs a script in KWin, which acts as its own title bar and task bar do (on Wayland the
// compositor alone draws and works them). Returns whether KWin took it.
inline bool RunKWinScript(const QString& script) {
    static int scripts = 0;
    QTemporaryFile file(QDir::tempPath() + "/tolvane-kwin-XXXXXX.js");
    if (!file.open()) {
        return false;
    }
    file.write(script.toUtf8());
    file.close();
    const QString name = QStringLiteral("tolvane%1").arg(++scripts);
    const QStringList call = {"--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting"};
    if (!RunProgram("dbus-send", call + QStringList{"org.kde.kwin.Scripting.loadScript",
                                                    "string:" + file.fileName(), "string:" + name})
             .contains("int32")) {
        return false;
    }
    RunProgram("dbus-send", call + QStringList{"org.kde.kwin.Scripting.start"});
    // KWin reads the file as the script starts; the answer to a later call comes after that.
    RunProgram("dbus-send",
               call + QStringList{"org.kde.kwin.Scripting.isScriptLoaded", "string:" + name});
    return true;
}

// Activates the window that KWin knows by the given test, as a click on its task bar button
// does; the test is JavaScript on the window c, such as c.caption == "...".
inline bool KWinActivates(const QString& test) {
    return RunKWinScript(QStringLiteral("for (const c of workspace.clientList()) {"
                                        " if (%1) workspace.activeClient = c; }")
                             .arg(test));
}

// A text as a JavaScript string.
inline QString JsString(QString text) {
    return '"' + text.replace('\\', "\\\\").replace('"', "\\\"") + '"';
}

// Another X program, which takes the keyboard as the user clicks it; ends with the object.
class OtherProgram {
public:
    OtherProgram() {
        process_.start("xmessage", {"-name", "tolvane-other", "another program"});
        (void)QTest::qWaitFor(
            [this] {
                id_ = RunProgram("xdotool", {"search", "--classname", "tolvane-other"}).trimmed();
                return !id_.isEmpty() || process_.state() == QProcess::NotRunning;
            },
            10000);
        id_ = id_.section('\n', 0, 0);
        // Asked for before the window manager has taken it on, the activation would be lost.
        (void)QTest::qWaitFor(
            [this] {
                const QString managed =
                    RunProgram("xprop", {"-root", "_NET_CLIENT_LIST"}).section('#', 1);
                return !id_.isEmpty() &&
                       managed.contains(QStringLiteral("0x%1").arg(id_.toULongLong(), 0, 16)) &&
                       RunProgram("xwininfo", {"-id", id_}).contains("IsViewable");
            },
            10000);
    }
    ~OtherProgram() {
        process_.kill();
        process_.waitForFinished(10000);
    }
    // As a task bar asks for it, which a window manager does not refuse.
    bool Activate() {
        if (id_.isEmpty()) {
            return false;
        }
        RunProgram("xdotool", {"windowactivate", id_});
        return QTest::qWaitFor(
            [this] {
                const QString active =
                    RunProgram("xprop", {"-root", "_NET_ACTIVE_WINDOW"}).section('#', 1);
                return active.trimmed().toULongLong(nullptr, 16) == id_.toULongLong();
            },
            5000);
    }

private:
    QProcess process_;
    QString id_;
};

} // namespace tolvane::testing
