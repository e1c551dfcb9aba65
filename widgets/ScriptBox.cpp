#include "ScriptBox.h"

#include <QMimeData>

#include <algorithm>

namespace tolvane {

void ScriptBox::SetScript(const QString& script) {
    script_ = script;
    breaks_.clear();
    // The box turns a CR LF pair into one break and every other character into one position.
    constexpr QStringView pair = u"\r\n";
    for (qsizetype at = script.indexOf(pair); at >= 0; at = script.indexOf(pair, at + 2)) {
        breaks_.push_back(static_cast<int>(at) - static_cast<int>(breaks_.size()));
    }
    setPlainText(script);
}

QString ScriptBox::Slice(int from, int to) const {
    const auto offset = [this](int position) {
        return position +
               (std::lower_bound(breaks_.cbegin(), breaks_.cend(), position) - breaks_.cbegin());
    };
    const qsizetype start = offset(from);
    return script_.mid(start, offset(to) - start);
}

QMimeData* ScriptBox::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    QString text;
    if (document()->characterCount() - 1 ==
        script_.size() - static_cast<qsizetype>(breaks_.size())) {
        text = Slice(cursor.selectionStart(), cursor.selectionEnd());
    } else {
        // Text put in some other way: its breaks are the box's own.
        text = cursor.selectedText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    }
    // Plain text only: a script pasted as formatted text would lose its CR LF line ends. Qt on
    // Windows adds a CR only before a LF that has none, so the text reaches its clipboard as it
    // is, too.
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

} // namespace tolvane
