#include "SingleLineEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <limits>

namespace tolvane {

namespace {

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

QStringView FirstLine(QStringView text) {
    return text.first(std::find_if(text.cbegin(), text.cend(), IsLineBreak) - text.cbegin());
}

} // namespace

QValidator::State FirstLineValidator::validate(QString& input, int& pos) const {
    const auto first = std::find_if(input.cbegin(), input.cend(), IsLineBreak);
    if (first == input.cend()) {
        return Acceptable;
    }
    if (refusing_) {
        refused_ = Refused{input, pos};
        return Invalid;
    }
    // The box never holds a break, so every break is in the text just inserted, which ends at
    // the cursor: drop from the first break up to the cursor.
    const int from = static_cast<int>(first - input.cbegin());
    input.remove(from, std::max(pos, from + 1) - from);
    pos = from;
    const auto stray = std::find_if(input.cbegin(), input.cend(), IsLineBreak);
    if (stray != input.cend()) {
        input.truncate(stray - input.cbegin());
    }
    return Acceptable;
}

SingleLineEdit::SingleLineEdit(QWidget* parent)
    : QLineEdit(parent), validator_(new FirstLineValidator(this)) {
    // Qt would cut text at 32767 characters without a word.
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(validator_);
    // A redo can leave QLineEdit's cursor past the end of the text, where the next character
    // typed would go in after a stray space.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this](int, int position) {
        if (position > text().size()) {
            setCursorPosition(static_cast<int>(text().size()));
        }
    });
}

template <typename Insert> void SingleLineEdit::KeepFirstLine(Insert insert) {
    validator_->SetRefusing(true);
    insert();
    validator_->SetRefusing(false);
    const std::optional<FirstLineValidator::Refused> refused = validator_->TakeRefused();
    if (!refused) {
        return;
    }
    // Qt has put the box back as it was: the refused text went in where the selection or the
    // cursor is now, and ended at the refused cursor.
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    const QStringView inserted =
        QStringView(refused->text).mid(at, std::max(refused->cursor - at, 0));
    if (!hasSelectedText()) {
        EndUndoStep(); // removing a selection ends it anyway
    }
    QLineEdit::insert(FirstLine(inserted).toString());
    EndUndoStep();
}

void SingleLineEdit::EndUndoStep() {
    // QLineEdit ends an undo step when its cursor moves or when it is cleared; an insert() alone
    // would join the typing before or after it.
    if (text().isEmpty()) {
        clear();
        return;
    }
    const int at = cursorPosition();
    setCursorPosition(at > 0 ? at - 1 : at + 1);
    setCursorPosition(at);
}

void SingleLineEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        KeepFirstLine([this, event] { QLineEdit::keyPressEvent(event); });
    } else {
        QLineEdit::keyPressEvent(event);
    }
}

void SingleLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the X11 selection.
    if (event->button() == Qt::MiddleButton) {
        KeepFirstLine([this, event] { QLineEdit::mouseReleaseEvent(event); });
    } else {
        QLineEdit::mouseReleaseEvent(event);
    }
}

void SingleLineEdit::dropEvent(QDropEvent* event) {
    KeepFirstLine([this, event] { QLineEdit::dropEvent(event); });
}

void SingleLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The same words Qt gave its Paste item, in any language.
    const QString paste = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) == paste) {
            disconnect(action, nullptr, this, nullptr);
            connect(action, &QAction::triggered, this,
                    [this] { KeepFirstLine([this] { QLineEdit::paste(); }); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace tolvane
