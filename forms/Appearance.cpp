#include "Appearance.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

#include "FixedTexts.h"

namespace tolvane {

QString WithAuthorCredit(QStringView caption) {
    return caption.toString().append(AuthorCredit);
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

void SetArialPointSize(QWidget* widget, qreal points, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    widget->setFont(font);
}

void GrowToWrappedText(QLabel* label) {
    const int more = label->heightForWidth(label->width()) - label->height();
    QWidget* window = label->parentWidget();
    if (more <= 0 || !window) {
        return;
    }
    const int bottom = label->geometry().bottom();
    for (QWidget* below : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (below->y() > bottom) {
            below->move(below->x(), below->y() + more);
        }
    }
    label->resize(label->width(), label->height() + more);
    if (window->minimumHeight() == window->maximumHeight()) {
        window->setFixedHeight(window->height() + more);
    } else {
        window->resize(window->width(), window->height() + more);
    }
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
