#include "frmMain.h"

#include <QLayout>
#include <QResource>

#include "Appearance.h"
#include "Session.h"

namespace tolvane {

namespace {

// The banner is stored as plain pixels, so that the start window shows it without decoding a
// picture; only screens or font DPIs that need more pixels pay for decoding the sharper one.
QPixmap BannerPicture(QSize size, qreal devicePixelRatio) {
    constexpr int width = 544, height = 128;
    const QSize needed = (QSizeF(size) * devicePixelRatio).toSize();
    if (needed != QSize(width, height)) {
        QPixmap sharp(QStringLiteral(":/tolvane/banner@2x.png"));
        if (sharp.size() != needed) {
            sharp = sharp.scaled(needed, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        sharp.setDevicePixelRatio(devicePixelRatio);
        return sharp;
    }
    const QResource pixels(QStringLiteral(":/tolvane/banner.bgra"));
    if (pixels.size() != width * height * 4 ||
        pixels.compressionAlgorithm() != QResource::NoCompression) {
        return {};
    }
    return QPixmap::fromImage(QImage(pixels.data(), width, height, QImage::Format_RGB32));
}

} // namespace

frmMain::frmMain(Session& session) : session_(session) {
    ui.setupUi(this);
    setWindowTitle(WithAuthorCredit(u"Tolvane Script Generator - "));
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
    close();
    session_.OpenWeaps();
}

void frmMain::mnuExit_Click() {
    session_.EndRun();
}

void frmMain::mnuAbout_Click() {
    session_.OpenAbout();
}

} // namespace tolvane
