/*
 * Fills the About window from the fixed texts and the tool's icon, then offers closing it or
 * starting the system information program. The labels get their texts before they are grown,
 * because the height needed depends on the wrapped text.
 */
#include "frmAbout.h"

#include "Appearance.h"
#include "FixedTexts.h"
#include "MessageBoxes.h"
#include "Session.h"
#include "SysInfo.h"

namespace tolvane {

frmAbout::frmAbout(Session& session) : session_(session) {
    ui.setupUi(this);
    // With CustomizeWindowHint the title bar gets just the parts listed here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(ToolIcon());
    // The picture is made for the label's laid-out size, so this comes before adjustSize() fits
    // the label to it.
    ui.picIcon->setPixmap(ToolPicture(ui.picIcon->size(), devicePixelRatioF()));
    ui.picIcon->adjustSize();
    ui.lblTitle->setText(ToolName.toString() + u' ' + VersionText.toString());
    ui.lblVersion->setText(AuthorCredit.toString() + u'\n' + SiteAddress.toString());
    ui.lblDisclaimer->setText(LegalWarning.toString());
    // Top to bottom, so that the warning is measured where the note has left it.
    GrowToWrappedText(ui.lblDescription);
    GrowToWrappedText(ui.lblDisclaimer);

    connect(ui.cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(ui.cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::cmdOK_Click() {
    close();
}

void frmAbout::cmdSysInfo_Click() {
    // A false result is the one case the user hears about.
    if (!StartSysInfo(session_.platform())) {
        session_.messages().Show(
            this, Message{QStringLiteral("System Information Is Unavailable At This Time"),
                          ToolName.toString(), MessageIcon::None, MessageButtons::Ok});
    }
}

} // namespace tolvane
