/*
 * Points file descriptor 2 at a trace file, so that the protocol log of libwayland lands there,
 * and later reads window parents out of it. Qt's messages go through a handler to the saved
 * descriptor instead. The functions share tracePath: while it is empty there is no trace to read
 * or remove.
 */
#include "WaylandTrace.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <map>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tolvane::testing {

namespace {
QString tracePath;
#ifndef _WIN32
int originalStderr = -1;
#endif
} // namespace

void StartWaylandTrace() {
#ifndef _WIN32
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("wayland"))) {
        return;
    }
    tracePath = qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath()) + "/wayland-trace-" +
                QString::number(getpid());
    std::FILE* trace = std::fopen(qPrintable(tracePath), "w");
    if (!trace) {
        tracePath.clear();
        return;
    }
    // The old stderr must be saved first, because dup2 closes it. Descriptor 2 then keeps the file
    // open by itself, so the FILE can be closed.
    originalStderr = dup(2);
    dup2(fileno(trace), 2);
    std::fclose(trace);
    qputenv("WAYLAND_DEBUG", "client");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        const QByteArray line = text.toLocal8Bit() + '\n';
        (void)!write(originalStderr, line.constData(), line.size());
    });
#endif
}

void EndWaylandTrace() {
    if (!tracePath.isEmpty()) {
        QFile::remove(tracePath);
    }
}

QString WaylandParentOf(const QString& title) {
    QFile file(tracePath);
    if (tracePath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return "no trace";
    }
    // A new toplevel, its parent and its title, in the order the requests went out. Newer
    // libwayland writes an object's number after '#' rather than '@'.
    static const QRegularExpression request(
        QStringLiteral(R"(-> xdg_(?:surface[@#]\d+\.get_toplevel\(new id xdg_toplevel[@#](\d+)\)|)"
                       R"(toplevel[@#](\d+)\.(set_parent|set_title)\((.*)\)$))"));
    std::map<QString, QString> titles, parents;
    QString found = "never shown";
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QRegularExpressionMatch m = request.match(line);
        if (!m.hasMatch()) {
            continue;
        }
        if (!m.captured(1).isEmpty()) {
            // Object numbers are used again after an object is destroyed, so a new toplevel must
            // not inherit the title or parent of an earlier one.
            titles.erase(m.captured(1));
            parents[m.captured(1)] = "none";
            continue;
        }
        const QString id = m.captured(2), argument = m.captured(4);
        if (m.captured(3) == "set_parent") {
            // Takes what follows the separator: "xdg_toplevel@31" gives "31", the key under which
            // the parent's title is kept.
            parents[id] = argument == "nil"
                              ? "none"
                              : titles[argument.section(QRegularExpression("[@#]"), 1)];
        } else {
            // Drops the quotes around the title.
            titles[id] = argument.mid(1, argument.size() - 2);
            // The parent is noted as the title is set, and a later match replaces an earlier one,
            // so the window's latest showing counts.
            if (titles[id] == title) {
                found = parents[id];
            }
        }
    }
    return found;
}

} // namespace tolvane::testing
