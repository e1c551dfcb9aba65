#include "AccessibleLists.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>

#include "AccessibleCommon.h"

namespace tolvane::accessible {

namespace {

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

    // Not expandable, unlike Qt's own: Qt never tells AT-SPI that the list opened or closed, and
    // Orca kept the state it read first, calling the open list "collapsed".
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        return state;
    }

    // The rows, as the menu the list opens.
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

// One row of a drop-down's list, as a menu item: Orca's Where Am I names a menu item after the
// objects that hold it (the window, then the drop-down by its name), and a list item only by a
// label of its own, which it would also read in place of the row as the arrow keys move.
class ChoiceRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ChoiceRowAccessible(QComboBox* list, QAbstractItemView* rows, const QModelIndex& index)
        : list_(list), rows_(rows), index_(index) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QObject* object() const override { return nullptr; }
    bool isValid() const override { return list_ && rows_ && index_.isValid(); }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    int row() const { return index_.isValid() ? index_.row() : -1; }

    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) {
            return {};
        }
        const QString spoken = index_.data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? index_.data(Qt::DisplayRole).toString() : spoken;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect shown = rows_->visualRect(index_);
        return shown.isNull()
                   ? QRect()
                   : QRect(rows_->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }

    // As Qt's own rows: the rows' current one is focused, the rows' selection selected.
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            return state;
        }
        const QRect view(rows_->mapToGlobal(QPoint(0, 0)), rows_->size());
        state.invisible = !view.intersects(rect());
        state.selected = rows_->selectionModel()->isSelected(index_);
        state.focused = rows_->selectionModel()->currentIndex() == index_;
        if (index_.flags() & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
        }
        return state;
    }

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(rows_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // Pressing a menu item chooses it, as a click on the row does.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && isValid()) {
            list_->setCurrentIndex(row());
            list_->hidePopup();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QComboBox> list_;
    QPointer<QAbstractItemView> rows_;
    QPersistentModelIndex index_;
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
using SelectionBase = QAccessibleSelectionInterface;
#else
struct SelectionBase {}; // Qt 6.4 has no selection interface
#endif

// The rows a drop-down opens, as a popup menu of menu items, the shape Orca knows from GTK's
// drop-down lists.
class ChoiceRowsAccessible final : public QAccessibleWidget, public SelectionBase {
public:
    ChoiceRowsAccessible(QAbstractItemView* rows, QComboBox* list)
        : QAccessibleWidget(rows, QAccessible::PopupMenu), list_(list) {}

    ~ChoiceRowsAccessible() override {
        for (const QAccessible::Id id : std::as_const(rowIds_)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(list_.data());
    }

    int childCount() const override {
        return rows()->model() ? rows()->model()->rowCount(rows()->rootIndex()) : 0;
    }

    QAccessibleInterface* child(int row) const override {
        if (!list_ || row < 0 || row >= childCount()) {
            return nullptr;
        }
        // A row is the same object each time it is asked for, until the rows change under it.
        if (QAccessibleInterface* known = Known(row)) {
            return known;
        }
        const QModelIndex index = rows()->model()->index(row, 0, rows()->rootIndex());
        auto* made = new ChoiceRowAccessible(list_, rows(), index);
        rowIds_.insert(row, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
        for (auto found = rowIds_.constBegin(); found != rowIds_.constEnd(); ++found) {
            if (found.value() == id && Known(found.key()) == child) {
                return found.key();
            }
        }
        return -1;
    }

    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = rows()->currentIndex();
        return current.isValid() ? child(current.row()) : nullptr;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex index = rows()->indexAt(rows()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // Where Orca 47 and later look for the row a drop-down shows. Open, that is the rows' own
    // selection, which the arrow keys move there; closed, the row chosen, which they move
    // instead, while the rows' selection stays where the list last left it.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::SelectionInterface) {
            return static_cast<QAccessibleSelectionInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    int selectedItemCount() const override { return int(selectedItems().size()); }
    QList<QAccessibleInterface*> selectedItems() const override {
        QList<QAccessibleInterface*> found;
        if (rows()->isVisible()) {
            for (const QModelIndex& index : rows()->selectionModel()->selectedIndexes()) {
                if (QAccessibleInterface* row = child(index.row())) {
                    found.append(row);
                }
            }
        } else if (QAccessibleInterface* chosen = list_ ? child(list_->currentIndex()) : nullptr) {
            found.append(chosen);
        }
        return found;
    }
    // Choosing is by pressing a row, and a drop-down chooses one row at a time.
    bool select(QAccessibleInterface*) override { return false; }
    bool unselect(QAccessibleInterface*) override { return false; }
    bool selectAll() override { return false; }
    bool clear() override { return false; }
#endif

private:
    QAbstractItemView* rows() const { return static_cast<QAbstractItemView*>(widget()); }

    // The row made earlier for this place, if it still stands there.
    QAccessibleInterface* Known(int row) const {
        const auto found = rowIds_.constFind(row);
        if (found == rowIds_.constEnd()) {
            return nullptr;
        }
        auto* known = static_cast<ChoiceRowAccessible*>(QAccessible::accessibleInterface(*found));
        if (known && known->isValid() && known->row() == row) {
            return known;
        }
        QAccessible::deleteAccessibleInterface(*found);
        rowIds_.erase(found);
        return nullptr;
    }

    QPointer<QComboBox> list_;
    mutable QHash<int, QAccessible::Id> rowIds_;
};

} // namespace

QAccessibleInterface* NewChoiceListInterface(QComboBox* list) {
    return new ChoiceListAccessible(list);
}

QAccessibleInterface* NewChoiceRowsInterface(QAbstractItemView* rows) {
    // The rows of a drop-down sit in its popup, whose parent is the drop-down.
    QWidget* popup = rows->parentWidget();
    auto* list = popup ? qobject_cast<QComboBox*>(popup->parentWidget()) : nullptr;
    if (!list || list->isEditable() || !popup->inherits("QComboBoxPrivateContainer")) {
        return nullptr;
    }
    return new ChoiceRowsAccessible(rows, list);
}

} // namespace tolvane::accessible
