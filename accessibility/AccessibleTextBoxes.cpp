#include "AccessibleTextBoxes.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>

#include "AccessibleCommon.h"
#include "SingleLineEdit.h"

namespace tolvane::accessible {

namespace {

// Qt reports the text of a line edit as runs of attributes that are all empty, which made a
// screen reader leave out a box's last character as the focus came back to it ("4 selected"
// for "40", nothing for "5"). Our boxes say that their text is one run, and are otherwise
// what a line edit is.
class SingleLineAccessible final : public QAccessibleWidget,
                                   public QAccessibleTextInterface,
                                   public QAccessibleEditableTextInterface {
public:
    explicit SingleLineAccessible(QLineEdit* box)
        : QAccessibleWidget(box, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface*>(this);
        default:
            return QAccessibleWidget::interface_cast(type);
        }
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return Shown();
        }
        QString text = QAccessibleWidget::text(t);
#ifdef Q_OS_WIN
        // Qt for Windows serves no LabeledBy over UI Automation, so NVDA and Narrator read a box
        // by its own name alone and never hear what its label says ("ex. i_new_sword"). They
        // read the help text after the name; there the label's words go. Not elsewhere: Orca
        // follows the label relation, and would say them twice.
        if (t == QAccessible::Help && text.isEmpty()) {
            text = LabelWords();
        }
#endif
        return text;
    }

    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
        } else if (!box()->isReadOnly()) {
            box()->selectAll();
            box()->insert(text);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.readOnly = box()->isReadOnly();
        state.selectableText = true;
        state.passwordEdit = box()->echoMode() != QLineEdit::Normal;
        return state;
    }

    // QAccessibleTextInterface
    QString text(int startOffset, int endOffset) const override {
        return Shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->text().size()); }
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        return QAccessibleTextInterface::textAtOffset(offset == -2 ? cursorPosition() : offset,
                                                      boundary, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        return QAccessibleTextInterface::textBeforeOffset(offset == -2 ? cursorPosition() : offset,
                                                          boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        return QAccessibleTextInterface::textAfterOffset(offset == -2 ? cursorPosition() : offset,
                                                         boundary, startOffset, endOffset);
    }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && box()->hasSelectedText()) {
            *startOffset = box()->selectionStart();
            *endOffset = box()->selectionEnd();
        }
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            box()->deselect();
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            box()->setSelection(startOffset, endOffset - startOffset);
        }
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    QRect characterRect(int offset) const override {
        // Measured from the caret, which the box places itself, scrolled text and all.
        const QString shown = box()->displayText();
        const QFontMetrics metrics = box()->fontMetrics();
        const QRect caret = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = caret.left() + metrics.horizontalAdvance(shown.left(offset)) -
                      metrics.horizontalAdvance(shown.left(box()->cursorPosition()));
        const int width = offset < shown.size() ? metrics.horizontalAdvance(shown.at(offset)) : 0;
        return QRect(box()->mapToGlobal(QPoint(x, caret.top())), QSize(width, caret.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int endIndex) override { box()->setCursorPosition(endIndex); }

    // QAccessibleEditableTextInterface, through the box's own editing, so that its undo and
    // its line filter apply.
    void deleteText(int startOffset, int endOffset) override {
        if (!box()->isReadOnly()) {
            box()->setSelection(startOffset, endOffset - startOffset);
            box()->del();
        }
    }
    void insertText(int offset, const QString& text) override {
        if (!box()->isReadOnly()) {
            box()->setCursorPosition(offset);
            box()->insert(text);
        }
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (!box()->isReadOnly()) {
            box()->setSelection(startOffset, endOffset - startOffset);
            box()->insert(text);
        }
    }

private:
    QLineEdit* box() const { return static_cast<QLineEdit*>(widget()); }
#ifdef Q_OS_WIN
    // The words of the labels whose buddy the box is, unless they are its name already, in
    // whatever case ("Required Strength"). Its frame, which also labels it, is read as the
    // group it sits in.
    QString LabelWords() const {
        QStringList words;
        for (const auto& [label, relation] : relations(QAccessible::Label)) {
            if (qobject_cast<QLabel*>(label->object())) {
                words << label->text(QAccessible::Name);
            }
        }
        const QString text = words.join(u' ');
        return text.compare(QAccessibleWidget::text(QAccessible::Name), Qt::CaseInsensitive) == 0
                   ? QString()
                   : text;
    }
#endif
    // What the box shows to anyone looking: nothing of a password.
    QString Shown() const {
        return box()->echoMode() == QLineEdit::Normal ? box()->text() : QString();
    }
};

} // namespace

QAccessibleInterface* NewSingleLineInterface(QLineEdit* box) {
    return new SingleLineAccessible(box);
}

} // namespace tolvane::accessible
