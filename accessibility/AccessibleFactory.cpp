#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QMessageBox>
#include <QRadioButton>

#include "AccessibleButtons.h"
#include "AccessibleDialogs.h"
#include "AccessibleFrames.h"
#include "AccessibleLists.h"
#include "AccessibleTextBoxes.h"
#include "SingleLineEdit.h"

namespace tolvane {

namespace {

// Which interface a widget gets: ours where Qt's says the wrong thing, else Qt's own.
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
        return accessible::NewFrameInterface(static_cast<QGroupBox*>(widget));
    }
    if (meta == &SingleLineEdit::staticMetaObject) {
        return accessible::NewSingleLineInterface(static_cast<QLineEdit*>(widget));
    }
    if (meta == &QRadioButton::staticMetaObject) {
        return accessible::NewOptionInterface(static_cast<QRadioButton*>(widget));
    }
#ifndef Q_OS_WIN
    // On Windows Qt names the list by its name already, and its screen readers hear a new row.
    if (meta == &QComboBox::staticMetaObject && !static_cast<QComboBox*>(widget)->isEditable()) {
        return accessible::NewChoiceListInterface(static_cast<QComboBox*>(widget));
    }
    if (auto* rows = qobject_cast<QAbstractItemView*>(widget)) {
        if (QAccessibleInterface* menu = accessible::NewChoiceRowsInterface(rows)) {
            return menu;
        }
    }
#endif
    if (meta == &QMessageBox::staticMetaObject) {
        return accessible::NewMessageBoxInterface(static_cast<QMessageBox*>(widget));
    }
    if (meta == &QFrame::staticMetaObject && !widget->isWindow()) {
        return accessible::NewPlainFrameInterface(static_cast<QFrame*>(widget));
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
