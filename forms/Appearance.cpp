#include "Appearance.h"

#include <QFont>
#include <QPixmap>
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

} // namespace tolvane
