#include "AccessibleButtons.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QKeySequence>
#include <QRadioButton>

#include "AccessibleCommon.h"

namespace tolvane::accessible {

namespace {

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

} // namespace

QAccessibleInterface* NewOptionInterface(QRadioButton* option) {
    return new OptionAccessible(option);
}

} // namespace tolvane::accessible
