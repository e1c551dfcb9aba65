/*
 * Defines PrintTo overloads beside the types they print, because GoogleTest finds them by
 * argument-dependent lookup; the one for Message quotes its texts through the QString one and
 * prints its enums as numbers.
 */
#pragma once

#include <QString>
#include <QStringView>

#include <ostream>

#include "Message.h"

// Readable failure output for Qt texts and messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toUtf8().toStdString() << '"';
}
inline void PrintTo(QStringView text, std::ostream* os) {
    PrintTo(text.toString(), os);
}
QT_END_NAMESPACE

namespace tolvane {
inline void PrintTo(const Message& m, std::ostream* os) {
    *os << "Message{";
    ::PrintTo(m.prompt, os);
    *os << ", ";
    ::PrintTo(m.title, os);
    *os << ", icon " << static_cast<int>(m.icon) << ", buttons " << static_cast<int>(m.buttons)
        << '}';
}
} // namespace tolvane
