#include "frmOutput.h"

#include "Appearance.h"
#include "MessageBoxes.h"
#include "Session.h"
#include "Variables.h"

namespace tolvane {

frmOutput::frmOutput(Session& session) : session_(session) {
    ui.setupUi(this);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(WithAuthorCredit(u"Tolvane Script Generator - Output - "));
    setWindowIcon(ToolIcon());
    SetArialPointSize(ui.txtOutput, 11.25, false);

    ui.txtOutput->setPlainText(session_.vars().strOutput);
    connect(ui.OKButton, &QPushButton::clicked, this, &frmOutput::OKButton_Click);
}

void frmOutput::OKButton_Click() {
    const MessageAnswer answer = session_.messages().Show(
        this, Message{QStringLiteral("Do you want to make another?"), QStringLiteral("Exit?"),
                      MessageIcon::Question, MessageButtons::YesNo});
    if (answer == MessageAnswer::Yes) {
        close();
    } else {
        session_.EndRun();
    }
}

} // namespace tolvane
