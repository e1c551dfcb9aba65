/*
 * Reads a retry's bound from a text list, afresh at each call, and writes a line about a used
 * retry to stdout and to the log that the environment may name.
 */
#include "Retries.h"

#include <QFile>
#include <QTextStream>
#include <QtGlobal>

#include <cstdio>

namespace tolvane::testing {

int RetryBound(const QString& name) {
    QFile list(QStringLiteral(TOLVANE_RETRIES));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qFatal("cannot read the list of retries %s", qPrintable(list.fileName()));
    }
    QTextStream in(&list);
    // A blank line is empty but not null, so only the end of the file ends the loop.
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
        // A retry's own line is "NAME BOUND UNIT SITE"; its reason and comments are not.
        if (line.isEmpty() || line.front().isSpace() || line.startsWith(u'#')) {
            continue;
        }
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        bool number = false;
        // value() gives an empty string for a missing field, so a line with a name alone fails the
        // conversion and is passed over.
        const int bound = fields.value(1).toInt(&number);
        if (fields.value(0) == name && number) {
            return bound;
        }
    }
    qFatal("no retry %s in %s", qPrintable(name), qPrintable(list.fileName()));
}

void NoteRetry(const QString& name, const QString& detail) {
    const QString line = QStringLiteral("retry used: %1: %2\n").arg(name, detail);
    std::fputs(qPrintable(line), stdout);
    // Flushed at once, so that the line is out even if the program aborts later.
    std::fflush(stdout);
    const QString log = qEnvironmentVariable("TOLVANE_RETRY_LOG");
    if (QFile file(log); !log.isEmpty() && file.open(QIODevice::Append | QIODevice::Text)) {
        file.write(line.toUtf8());
    }
}

} // namespace tolvane::testing
