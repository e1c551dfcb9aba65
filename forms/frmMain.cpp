#include "frmMain.h"

#include <QLayout>
#include <QPixmap>

#include "Appearance.h"
#include "FixedTexts.h"

namespace tolvane {

namespace {

// The sharper banner only where the screen can show it.
QPixmap BannerPicture(qreal devicePixelRatio) {
    if (devicePixelRatio > 1.0) {
        QPixmap sharp(QStringLiteral(":/tolvane/banner@2x.png"));
        sharp.setDevicePixelRatio(2.0);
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

    ui.Image1->setPixmap(BannerPicture(devicePixelRatioF()));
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
