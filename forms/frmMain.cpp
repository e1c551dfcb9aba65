#include "frmMain.h"

#include <QLayout>
#include <QPixmap>

#include "Appearance.h"
#include "FixedTexts.h"

namespace tolvane {

namespace {

// The sharper banner only where the screen or the font DPI needs more pixels.
QPixmap BannerPicture(QSize size, qreal devicePixelRatio) {
    const QSize needed = (QSizeF(size) * devicePixelRatio).toSize();
    if (needed != QSize(544, 128)) {
        QPixmap sharp(QStringLiteral(":/tolvane/banner@2x.png"));
        if (sharp.size() != needed) {
            sharp = sharp.scaled(needed, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        sharp.setDevicePixelRatio(devicePixelRatio);
        return sharp;
    }
    return QPixmap(QStringLiteral(":/tolvane/banner.png"));
}

} // namespace

frmMain::frmMain() {
    ui.setupUi(this);
    setWindowTitle(ToolCaption(u" - "));
    ui.Image1->setAccessibleName(ToolName.toString() + QStringLiteral(" banner"));
    setWindowIcon(ToolIcon());
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    LayOutInTwips(this);

    ui.Image1->setPixmap(BannerPicture(ui.Image1->size(), devicePixelRatioF()));
    SetArialPointSize(ui.Label1, 11.25, true);
    ui.Label1->adjustSize();
    ui.Label2->adjustSize();
    // A screen reader says a window's description as the window opens; this line would
    // otherwise be heard only by reading the window line by line.
    setAccessibleDescription(ui.Label2->text());

    connect(ui.cmdWeaps, &QPushButton::clicked, this, &frmMain::cmdWeaps_Click);
    connect(ui.mnuExit, &QAction::triggered, this, &frmMain::mnuExit_Click);
    connect(ui.mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);
}

void frmMain::cmdWeaps_Click() {
    emit weaponsRequested();
}

void frmMain::mnuExit_Click() {
    emit exitRequested();
}

void frmMain::mnuAbout_Click() {
    emit aboutRequested();
}

} // namespace tolvane
