#include "Appearance.h"

#include <QFont>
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

} // namespace tolvane
