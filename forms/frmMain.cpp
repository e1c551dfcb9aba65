#include "frmMain.h"

#include <QLayout>

#include "Appearance.h"
#include "Session.h"

namespace tolvane {

frmMain::frmMain(Session& session) : session_(session) {
    ui.setupUi(this);
    setWindowTitle(WithAuthorCredit(u"Tolvane Script Generator - "));
    setWindowIcon(ToolIcon());
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    ui.Image1->setPixmap(QIcon(QStringLiteral(":/tolvane/banner.png"))
                             .pixmap(ui.Image1->size(), devicePixelRatioF()));
    SetArialPointSize(ui.Label1, 11.25, true);
    ui.Label1->adjustSize();
    ui.Label2->adjustSize();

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
