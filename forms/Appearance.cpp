#include "Appearance.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "FixedTexts.h"

namespace tolvane {

QString ToolCaption(QStringView words) {
    return ToolName.toString().append(words).append(AuthorCredit);
}

const QIcon& ToolIcon() {
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 24, 32, 48, 64}) {
            i.addFile(QStringLiteral(":/tolvane/icon-%1.png").arg(size), QSize(size, size));
        }
        return i;
    }();
    return icon;
}

QPixmap ToolPicture(QSize size, qreal devicePixelRatio) {
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    const int largest = std::max(pixels.width(), pixels.height());
    if (largest <= 64) {
        return ToolIcon().pixmap(size, devicePixelRatio);
    }
    // The large images are read only for a screen that needs them: a QIcon holding them would
    // decode them all at start-up.
    const int source = largest <= 128 ? 128 : 256;
    QPixmap picture = QPixmap(QStringLiteral(":/tolvane/icon-%1.png").arg(source))
                          .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

namespace {

constexpr double FormDpi = 96.0;

int Scaled(int pixels, double factor) {
    return pixels >= QWIDGETSIZE_MAX ? pixels : int(std::lround(pixels * factor));
}

// By its edges, so that controls that meet at 96 DPI meet at any DPI.
QRect Scaled(const QRect& r, double factor) {
    const int left = Scaled(r.x(), factor);
    const int top = Scaled(r.y(), factor);
    return QRect(left, top, Scaled(r.x() + r.width(), factor) - left,
                 Scaled(r.y() + r.height(), factor) - top);
}

QSize Scaled(QSize size, double factor) {
    return QSize(Scaled(size.width(), factor), Scaled(size.height(), factor));
}

void ScaleLimits(QWidget* widget, double factor) {
    widget->setMinimumSize(Scaled(widget->minimumSize(), factor));
    widget->setMaximumSize(Scaled(widget->maximumSize(), factor));
}

// Only the form's own containers: the children of a list or a text box are laid out by it.
bool HoldsFormControls(const QWidget* widget) {
    const QMetaObject* meta = widget->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QGroupBox::staticMetaObject ||
           meta == &QFrame::staticMetaObject;
}

void ScaleChildren(QWidget* parent, double factor) {
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow()) {
            continue;
        }
        ScaleLimits(child, factor);
        // A layout places its own children, from their limits.
        if (!parent->layout()) {
            child->setGeometry(Scaled(child->geometry(), factor));
        }
        if (HoldsFormControls(child)) {
            ScaleChildren(child, factor);
        }
    }
}

void GrowHeight(QWidget* widget, int growth) {
    if (widget->minimumHeight() > 0) {
        widget->setMinimumHeight(widget->minimumHeight() + growth);
    }
    if (widget->maximumHeight() < QWIDGETSIZE_MAX) {
        widget->setMaximumHeight(widget->maximumHeight() + growth);
    }
    widget->resize(widget->width(), widget->height() + growth);
}

// What lies below the widget moves down with its bottom edge, and so on out to its window.
void GrowDownwards(QWidget* widget, int growth) {
    if (!widget->isWindow()) {
        const int bottom = widget->geometry().bottom();
        for (QObject* object : widget->parentWidget()->children()) {
            auto* sibling = qobject_cast<QWidget*>(object);
            if (sibling && !sibling->isWindow() && sibling->y() > bottom) {
                sibling->move(sibling->x(), sibling->y() + growth);
            }
        }
    }
    GrowHeight(widget, growth);
    if (!widget->isWindow()) {
        GrowDownwards(widget->parentWidget(), growth);
    }
}

} // namespace

void LayOutInTwips(QWidget* window) {
    const double factor = window->logicalDpiY() / FormDpi;
    if (factor == 1.0) {
        return;
    }
    ScaleLimits(window, factor);
    window->resize(Scaled(window->size(), factor));
    ScaleChildren(window, factor);
}

void GrowToText(QLabel* label) {
    const int growth = label->heightForWidth(label->width()) - label->height();
    if (growth > 0) {
        GrowDownwards(label, growth);
    }
}

void SetArialPointSize(QWidget* widget, qreal points, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    widget->setFont(font);
}

// The style keeps the scroll bar's arrows in Qt's pixmap cache under the palette's identity.
// A palette inherited from a box with colours of its own is a new one in every window, so each
// window that opened and closed would leave its arrows in the cache, until the cache fills at
// ten megabytes. A palette fixed in every role is kept as it is, so the bars of every window
// find the same arrows.
void ShareScrollBarPalette(QAbstractScrollArea* box) {
    static QPalette shared;
    QScrollBar* bars[] = {box->verticalScrollBar(), box->horizontalScrollBar()};
    const QPalette inherited = bars[0]->palette();
    if (inherited != shared) {
        QPalette fixed;
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto g = static_cast<QPalette::ColorGroup>(group);
                const auto r = static_cast<QPalette::ColorRole>(role);
                fixed.setBrush(g, r, inherited.brush(g, r));
            }
        }
        shared = fixed;
    }
    for (QScrollBar* bar : bars) {
        bar->setPalette(shared);
    }
}

} // namespace tolvane
