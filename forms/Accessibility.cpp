#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>

#include <algorithm>

#include "SingleLineEdit.h"

namespace tolvane {

namespace {

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// A caption as it is read: without the mark of its access key, and "&&" as "&".
QString WithoutAccessKey(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
        }
        text += caption[i];
    }
    return text;
}

// Qt names every widget in a group box after the box's title, and a group box is such a widget
// too: nested frames took the outer frame's caption, and so did the options inside them, whose
// label is their own frame. A frame here is named by its own caption, and inside another frame
// it is neither that frame's label target nor labelled by it.
class FrameAccessible final : public QAccessibleWidget {
public:
    explicit FrameAccessible(QGroupBox* box) : QAccessibleWidget(box, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return box()->accessibleName().isEmpty() ? WithoutAccessKey(box()->title())
                                                     : box()->accessibleName();
        case QAccessible::Accelerator:
            return QKeySequence::mnemonic(box()->title()).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::Role role() const override {
        return box()->isCheckable() ? QAccessible::CheckBox : QAccessible::Grouping;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = box()->isCheckable();
        state.checked = box()->isChecked();
        return state;
    }

    Relations relations(QAccessible::Relation match) const override {
        Relations found = QAccessibleWidget::relations(match);
        const QObject* outer = qobject_cast<QGroupBox*>(widget()->parentWidget());
        found.removeIf([outer](const auto& relation) {
            return relation.second == QAccessible::Label && relation.first &&
                   relation.first->object() == outer;
        });
        if (match & QAccessible::Labelled) {
            // Exactly the children that name this frame as their label.
            for (int i = 0; i < childCount(); ++i) {
                QAccessibleInterface* kid = child(i);
                if (kid && LabelledByThis(kid)) {
                    found.append({kid, QAccessible::Labelled});
                }
            }
        }
        return found;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (box()->isCheckable()) {
            names.prepend(toggleAction());
        }
        return names;
    }

    void doAction(const QString& action) override {
        if (action == toggleAction() && box()->isCheckable()) {
            box()->setChecked(!box()->isChecked());
        }
    }

private:
    QGroupBox* box() const { return static_cast<QGroupBox*>(widget()); }

    bool LabelledByThis(QAccessibleInterface* kid) const {
        const Relations labels = kid->relations(QAccessible::Label);
        return std::any_of(labels.cbegin(), labels.cend(), [this](const auto& relation) {
            return relation.first && relation.first->object() == object();
        });
    }
};

// Qt announces a plain frame as an empty "frame", also when it only draws a line: either with
// a line shape, or as a thin strip filled with its colour, as the About window's etched
// separator is.
class PlainFrameAccessible final : public QAccessibleWidget {
public:
    explicit PlainFrameAccessible(QFrame* frame) : QAccessibleWidget(frame, QAccessible::Border) {}

    QAccessible::Role role() const override {
        return IsLine() ? QAccessible::Separator : QAccessible::Border;
    }

private:
    bool IsLine() const {
        const auto* frame = static_cast<const QFrame*>(widget());
        const QFrame::Shape shape = frame->frameShape();
        if (shape == QFrame::HLine || shape == QFrame::VLine) {
            return true;
        }
        // Thin by its proportions, since its thickness grows with the font DPI.
        return shape == QFrame::NoFrame && frame->autoFillBackground() &&
               std::min(frame->width(), frame->height()) * 50 <=
                   std::max(frame->width(), frame->height()) &&
               !frame->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    }
};

// An option names its group only by sitting in it: with its frame as its label too, a screen
// reader says the group's name twice ("Weapon Type panel, Weapon Type, Sword").
class OptionAccessible final : public QAccessibleWidget {
public:
    explicit OptionAccessible(QRadioButton* option)
        : QAccessibleWidget(option, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return option()->accessibleName().isEmpty() ? WithoutAccessKey(option()->text())
                                                        : option()->accessibleName();
        case QAccessible::Accelerator:
            return QKeySequence::mnemonic(option()->text()).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = option()->isChecked();
        return state;
    }

    Relations relations(QAccessible::Relation match) const override {
        Relations found = QAccessibleWidget::relations(match);
        const QObject* frame = qobject_cast<QGroupBox*>(widget()->parentWidget());
        found.removeIf([frame](const auto& relation) {
            return relation.second == QAccessible::Label && relation.first &&
                   relation.first->object() == frame;
        });
        return found;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            option()->click();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    QRadioButton* option() const { return static_cast<QRadioButton*>(widget()); }
};

// A drop-down list you can only choose from. On Linux Qt names it by the row shown, so that
// the graphic list was heard as "-----Sword----- combo box", never as "Graphic ID". It is
// named by its own name here, and the row shown is its value.
class ChoiceListAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ChoiceListAccessible(QComboBox* list)
        : QAccessibleWidget(list, QAccessible::ComboBox) {
        // Qt tells of a new row only by a new name, which screen readers pass over for a
        // drop-down list. The row is announced as the one in focus, as an open list would.
        QObject::connect(list, &QComboBox::currentIndexChanged, list, [list](int row) {
            if (row < 0 || !list->hasFocus() || list->view()->isVisible()) {
                return;
            }
            QAccessibleEvent event(list->view(), QAccessible::Focus);
            event.setChild(row);
            QAccessible::updateAccessibility(&event);
        });
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // The row shown, read as text, which is where screen readers look for a list's value.
    QString text(int startOffset, int endOffset) const override {
        return list()->currentText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(list()->currentText().size()); }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return list()->accessibleName().isEmpty() ? list()->currentText()
                                                      : list()->accessibleName();
        case QAccessible::Value:
            return list()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = list()->view()->isVisible();
        state.collapsed = !state.expanded;
        state.hasPopup = true;
        return state;
    }

    // The rows, as Qt's own list of them.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == list()->view() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()};
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            list()->showPopup();
        }
    }

private:
    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
};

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
        return QAccessibleWidget::text(t);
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
    // What the box shows to anyone looking: nothing of a password.
    QString Shown() const {
        return box()->echoMode() == QLineEdit::Normal ? box()->text() : QString();
    }
};

// A question the user answers is a dialog; only a box that just tells something is an alert.
class MessageBoxAccessible final : public QAccessibleWidget {
public:
    explicit MessageBoxAccessible(QMessageBox* box)
        : QAccessibleWidget(box, QAccessible::AlertMessage) {}

    QAccessible::Role role() const override {
        return box()->button(QMessageBox::No) ? QAccessible::Dialog : QAccessible::AlertMessage;
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return box()->accessibleName().isEmpty() ? box()->windowTitle()
                                                     : box()->accessibleName();
        case QAccessible::Value:
            return box()->text();
        case QAccessible::Help:
            return box()->informativeText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

private:
    QMessageBox* box() const { return static_cast<QMessageBox*>(widget()); }
};

QAccessibleInterface* Interface(const QString& classname, QObject* object) {
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    // Only the object's own class, so that a widget being destroyed, which has become a plain
    // QWidget, never gets an interface.
    const QMetaObject* meta = object->metaObject();
    if (classname != QLatin1String(meta->className())) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (meta == &QGroupBox::staticMetaObject) {
        return new FrameAccessible(static_cast<QGroupBox*>(widget));
    }
    if (meta == &SingleLineEdit::staticMetaObject) {
        return new SingleLineAccessible(static_cast<QLineEdit*>(widget));
    }
    if (meta == &QRadioButton::staticMetaObject) {
        return new OptionAccessible(static_cast<QRadioButton*>(widget));
    }
#ifndef Q_OS_WIN
    // On Windows Qt names the list by its name already, and its screen readers hear a new row.
    if (meta == &QComboBox::staticMetaObject && !static_cast<QComboBox*>(widget)->isEditable()) {
        return new ChoiceListAccessible(static_cast<QComboBox*>(widget));
    }
#endif
    if (meta == &QMessageBox::staticMetaObject) {
        return new MessageBoxAccessible(static_cast<QMessageBox*>(widget));
    }
    if (meta == &QFrame::staticMetaObject && !widget->isWindow()) {
        return new PlainFrameAccessible(static_cast<QFrame*>(widget));
    }
    // A window whose class comes straight from QWidget would be a "filler" panel. The output
    // window is a tool window, a dialog on X11 only for the window manager's sake.
    const Qt::WindowType type = widget->windowType();
    if (meta->superClass() == &QWidget::staticMetaObject &&
        (type == Qt::Window || type == Qt::Tool || type == Qt::Dialog)) {
        const bool dialog = type == Qt::Dialog && !widget->inherits("tolvane::frmOutput");
        return new QAccessibleWidget(widget, dialog ? QAccessible::Dialog : QAccessible::Window);
    }
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    QAccessible::installFactory(Interface);
}

} // namespace tolvane
