#include "frmAbout.h"

#include "Appearance.h"
#include "FixedTexts.h"
#include "MessageBoxes.h"
#include "SysInfo.h"
#include "X11Windows.h"

namespace tolvane {

frmAbout::frmAbout(MessageBoxes& messages, Platform& platform)
    : messages_(messages), platform_(platform) {
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("About ") + ToolName.toString());
    setWindowIcon(ToolIcon());
    ui.picIcon->setAccessibleName(ToolName.toString() + QStringLiteral(" icon"));
    KeepOffTheTaskBar(this);
    LayOutInTwips(this);
    ui.picIcon->setPixmap(ToolPicture(ui.picIcon->size(), devicePixelRatioF()));
    ui.picIcon->adjustSize();
    ui.lblTitle->setText(ToolName.toString() + u' ' + VersionText.toString());
    ui.lblVersion->setText(AuthorCredit.toString() + u'\n' + SiteAddress.toString());
    ui.lblDisclaimer->setText(LegalWarning.toString());
    // From the top down, so that each label moves the ones below it.
    for (QLabel* label : {ui.lblTitle, ui.lblVersion, ui.lblDescription, ui.lblDisclaimer}) {
        GrowToText(label);
    }

    connect(ui.cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(ui.cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::cmdOK_Click() {
    close();
}

void frmAbout::cmdSysInfo_Click() {
    if (!StartSysInfo(platform_)) {
        messages_.Show(this,
                       Message{QStringLiteral("System Information Is Unavailable At This Time"),
                               ToolName.toString(), MessageIcon::None, MessageButtons::Ok});
    }
}

} // namespace tolvane
