#include "AccessibleFrames.h"

#include <QAccessibleWidget>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>

#include <algorithm>

#include "AccessibleCommon.h"

namespace tolvane::accessible {

namespace {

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

} // namespace

QAccessibleInterface* NewFrameInterface(QGroupBox* box) {
    return new FrameAccessible(box);
}

QAccessibleInterface* NewPlainFrameInterface(QFrame* frame) {
    return new PlainFrameAccessible(frame);
}

} // namespace tolvane::accessible
