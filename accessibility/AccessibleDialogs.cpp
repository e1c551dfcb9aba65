#include "AccessibleDialogs.h"

#include <QAccessibleWidget>
#include <QMessageBox>

#include "AccessibleCommon.h"

namespace tolvane::accessible {

namespace {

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

} // namespace

QAccessibleInterface* NewMessageBoxInterface(QMessageBox* box) {
    return new MessageBoxAccessible(box);
}

} // namespace tolvane::accessible
