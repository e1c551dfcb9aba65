#include "Appearance.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPalette>
#include <QScrollBar>
#include <QWidget>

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
